// Vectors and matrices: worked examples bit for bit, and what makes a rotation one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "TestSupport.h"
#include "geometry/Vector.h"

namespace {

TEST(Vectors, NormalizeWorksInPlaceWithFloatRounding) {
    Vector3 v(3, 4, 0);
    const Vector3 before = v;
    normalize(v);
    EXPECT_PRED2(sameBits, v, Vector3(0.6f, 0.8f, 0.0f));
    EXPECT_PRED2(sameBits, before, Vector3(3, 4, 0));

    Vector3 w(1, 1, 1);
    normalize(w);
    EXPECT_PRED2(sameBits, w, Vector3(0.57735026f, 0.57735026f, 0.57735026f));
    EXPECT_EQ(bitsOf(w.x), 0x3F13CD3Au);
    // Extended precision is kept by length; rounded to float it is exactly 1.
    EXPECT_LT(length(w), Extended(1));
    EXPECT_NEAR(static_cast<double>(length(w)), 0.99999998, 1e-8);
    EXPECT_EQ(static_cast<float>(length(w)), 1.0f);
}

TEST(Vectors, CrossSameVectorAndNegation) {
    EXPECT_PRED2(sameBits, cross(Vector3(1, 0, 0), Vector3(0, 1, 0)), Vector3(0, 0, 1));
    EXPECT_PRED2(sameBits, cross(Vector3(0, 1, 0), Vector3(1, 0, 0)), Vector3(0, 0, -1));

    EXPECT_TRUE(sameVector(Vector3(0, 0, 1), Vector3(-0.0f, -0.0f, 1)));
    const float up = std::nextafter(1.0f, 2.0f);
    EXPECT_FALSE(sameVector(Vector3(0, 0, 1), Vector3(0, 0, up)));
    EXPECT_FALSE(sameVector(Vector3(0, 0, 1), Vector3(std::nextafter(0.0f, 1.0f), 0, 1)));

    Vector3 v(0.1f, -0.0f, 0.0f);
    const Vector3 original = v;
    const Vector3 once = multiplyBy(v, -1.0f);
    EXPECT_EQ(bitsOf(once.z), 0x80000000u); // zero becomes negative zero
    EXPECT_EQ(bitsOf(v.y), 0u);
    multiplyBy(v, -1.0f);
    EXPECT_PRED2(sameBits, v, original);
}

TEST(Matrices, TransformByTheBasicMatrices) {
    const Vector3 v(0.3f, -0.7f, 0.64f);

    Vector3 a = v;
    transform(a, rotationAbout(Vector3(0.6f, 0.8f, 0), 0.0f));
    EXPECT_EQ(a.x, v.x);
    EXPECT_EQ(a.y, v.y);
    EXPECT_EQ(a.z, v.z);

    Vector3 b = v;
    transform(b, scaledIdentity(2.0f));
    EXPECT_PRED2(sameBits, b, Vector3(0.6f, -1.4f, 1.28f));

    Matrix4 halving = scaledIdentity(1.0f);
    halving.m[15] = 2.0f;
    Vector3 c = v;
    transform(c, halving);
    EXPECT_PRED2(sameBits, c, Vector3(0.15f, -0.35f, 0.32f));

    EXPECT_EQ(scaledIdentity(0.0f).m[15], 1.0f);
    EXPECT_TRUE(isIdentity(rotationAbout(Vector3(0, 0, 0), 0.0f)));
    EXPECT_TRUE(isIdentity(rotationAbout(Vector3(3, -4, 12), 0.0f)));
}

// Entries of rotations as stored, bit for bit. The cosine and sine are rounded to floats first and
// the formulas evaluated in extended precision: evaluated in floats, or with the unrounded cosine,
// each of these entries comes out one or more units in the last place away.
TEST(Matrices, RotationEntriesHaveTheirStatedBits) {
    struct Case {
        Vector3 axis;
        float angle;
        int entry;
        std::uint32_t bits;
    };
    const float quarter = static_cast<float>(M_PI / 2);
    const Case cases[] = {
        // A quarter turn about z takes x to y: cos rounds to -4.37e-8, sin to exactly 1.
        {{0, 0, 1}, quarter, 0, 0xB33BBD2E}, {{0, 0, 1}, quarter, 1, 0xBF800000}, {{0, 0, 1}, quarter, 4, 0x3F800000},
        {{0, 0, 1}, quarter, 10, 0x3F800000}, {{0, 0, 1}, quarter, 2, 0x00000000}, {{0, 0, 1}, quarter, 15, 0x3F800000},
        // About x it takes y to z.
        {{1, 0, 0}, quarter, 9, 0x3F800000}, {{1, 0, 0}, quarter, 6, 0xBF800000}, {{1, 0, 0}, quarter, 0, 0x3F800000},
        {{0.6f, 0, 0.8f}, 0.7f, 0, 0x3F5978C5}, {{0.6f, 0, 0.8f}, 0.7f, 10, 0x3F6A53EF},
        {{0.48f, 0.6f, 0.64f}, 2.0f, 1, 0xBE324747}, {{0.48f, 0.6f, 0.64f}, 2.0f, 8, 0xBDE261D7},
        {{0.48f, 0.6f, 0.64f}, 2.0f, 10, 0x3E27D734}, {{0.36f, 0.48f, 0.8f}, 2.0f, 8, 0xBCEA649E},
        {{0.36f, 0.48f, 0.8f}, 0.3f, 6, 0xBDB6C1A1},
    };
    for (const Case& c : cases) {
        const Matrix4 m = rotationAbout(c.axis, c.angle);
        EXPECT_EQ(bitsOf(m.m[c.entry]), c.bits) << "axis " << c.axis.x << "," << c.axis.y << "," << c.axis.z
                                                << " angle " << c.angle << " entry " << c.entry;
    }
}

// The matrix applied in plain doubles, so that the properties below judge the entries alone.
struct Vec {
    double x, y, z;
};
Vec apply(const Matrix4& m, const Vec& v) {
    return {m.m[0] * v.x + m.m[1] * v.y + m.m[2] * v.z, m.m[4] * v.x + m.m[5] * v.y + m.m[6] * v.z,
            m.m[8] * v.x + m.m[9] * v.y + m.m[10] * v.z};
}
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec crossOf(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

// Random unit axes with a z component of either sign, as the families' axes have, and angles up to
// a little over a half turn.
struct RandomTurns {
    std::mt19937 random{2024};
    std::uniform_real_distribution<float> unit{-1.0f, 1.0f}, angle{-3.5f, 3.5f};
    Vector3 Axis() {
        Vector3 a;
        do a = Vector3(unit(random), unit(random), unit(random));
        while (std::fabs(a.z) < 0.1f || std::fabs(a.x) + std::fabs(a.y) < 0.1f);
        normalize(a);
        return a;
    }
    Vec Vector() { return {unit(random), unit(random), unit(random)}; }
};

TEST(Matrices, RotationKeepsLengthsAndItsAxisAndTurnsRightHandedByItsAngle) {
    RandomTurns turns;
    for (int i = 0; i < 2000; ++i) {
        const Vector3 axis = turns.Axis();
        const float angle = turns.angle(turns.random);
        SCOPED_TRACE(::testing::Message() << "axis " << axis.x << "," << axis.y << "," << axis.z << " angle " << angle);
        const Matrix4 m = rotationAbout(axis, angle);
        const Vec a{axis.x, axis.y, axis.z};
        // Lengths kept.
        const Vec v = turns.Vector();
        ASSERT_NEAR(norm(apply(m, v)), norm(v), 1e-6);
        // The axis fixed.
        const Vec fixed = apply(m, a);
        ASSERT_NEAR(fixed.x, a.x, 1e-6);
        ASSERT_NEAR(fixed.y, a.y, 1e-6);
        ASSERT_NEAR(fixed.z, a.z, 1e-6);
        // A vector at right angles to the axis turns by the angle, counter-clockwise as seen from the
        // axis's tip: (u x Ru) points along the axis for a positive angle.
        Vec u = crossOf(a, v);
        const double length = norm(u);
        if (length < 0.1) continue;
        u = {u.x / length, u.y / length, u.z / length};
        const Vec turned = apply(m, u);
        const double turnedBy = std::atan2(dot(crossOf(u, turned), a), dot(u, turned));
        const double expected = std::remainder(static_cast<double>(angle), 2 * M_PI);
        ASSERT_NEAR(turnedBy, expected, 1e-6);
    }
}

TEST(Matrices, RotationsAboutOneAxisCompose) {
    RandomTurns turns;
    for (int i = 0; i < 1000; ++i) {
        const Vector3 axis = turns.Axis();
        const float t1 = turns.angle(turns.random), t2 = turns.angle(turns.random);
        SCOPED_TRACE(::testing::Message() << "axis " << axis.x << "," << axis.y << "," << axis.z << " angles " << t1
                                          << ", " << t2);
        const Matrix4 first = rotationAbout(axis, t1), second = rotationAbout(axis, t2);
        const Matrix4 both = rotationAbout(axis, t1 + t2), back = rotationAbout(axis, -t1);
        const Vec v = turns.Vector();
        const Vec composed = apply(second, apply(first, v)), direct = apply(both, v);
        EXPECT_NEAR(composed.x, direct.x, 2e-6);
        EXPECT_NEAR(composed.y, direct.y, 2e-6);
        EXPECT_NEAR(composed.z, direct.z, 2e-6);
        // Turning back by the same angle undoes it.
        const Vec undone = apply(back, apply(first, v));
        EXPECT_NEAR(undone.x, v.x, 2e-6);
        EXPECT_NEAR(undone.y, v.y, 2e-6);
        EXPECT_NEAR(undone.z, v.z, 2e-6);
    }
}

} // namespace
