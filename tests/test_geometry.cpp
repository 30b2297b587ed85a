// Vectors, matrices, projections and view metrics, checked bit for bit against worked examples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "TestSupport.h"
#include "geometry/Projection.h"
#include "geometry/Vector.h"
#include "geometry/ViewMetrics.h"

namespace {

void expectBits(const Vector3& v, float x, float y, float z) {
    EXPECT_EQ(bitsOf(v.x), bitsOf(x));
    EXPECT_EQ(bitsOf(v.y), bitsOf(y));
    EXPECT_EQ(bitsOf(v.z), bitsOf(z));
}

bool isIdentity(const Matrix4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[4 * r + c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

TEST(Vectors, NormalizeWorksInPlaceWithFloatRounding) {
    Vector3 v(3, 4, 0);
    const Vector3 before = v;
    normalize(v);
    expectBits(v, 0.6f, 0.8f, 0.0f);
    expectBits(before, 3, 4, 0);

    Vector3 w(1, 1, 1);
    normalize(w);
    expectBits(w, 0.57735026f, 0.57735026f, 0.57735026f);
    EXPECT_EQ(bitsOf(w.x), 0x3F13CD3Au);
    // Extended precision is kept by length; rounded to float it is exactly 1.
    EXPECT_LT(length(w), Extended(1));
    EXPECT_NEAR(static_cast<double>(length(w)), 0.99999998, 1e-8);
    EXPECT_EQ(static_cast<float>(length(w)), 1.0f);
}

TEST(Vectors, CrossSameVectorAndNegation) {
    expectBits(cross(Vector3(1, 0, 0), Vector3(0, 1, 0)), 0, 0, 1);
    expectBits(cross(Vector3(0, 1, 0), Vector3(1, 0, 0)), 0, 0, -1);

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
    expectBits(v, original.x, original.y, original.z);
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
    expectBits(b, 0.6f, -1.4f, 1.28f);

    Matrix4 halving = scaledIdentity(1.0f);
    halving.m[15] = 2.0f;
    Vector3 c = v;
    transform(c, halving);
    expectBits(c, 0.15f, -0.35f, 0.32f);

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

TEST(Projections, StereographicAndCentreExamples) {
    setView(1024, 768, 50);
    struct Case {
        Vector3 p;
        int x, y;
    };
    const Case stereo[] = {
        {{1, 0, 0}, 100, 0},  {{0, 1, 0}, 0, 100},   {{0, 0, 1}, 0, 0},
        {{0.6f, 0.8f, 0}, 60, 80}, {{0.3f, 0, 0}, 30, 0}, {{-0.3f, 0, 0}, -30, 0}, // truncated, not floored
    };
    for (const Case& c : stereo) {
        Vector3 p = c.p;
        const TPoint r = projectStereo(p);
        EXPECT_EQ(r.X, c.x) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(r.Y, c.y);
        EXPECT_EQ(bitsOf(p.z), bitsOf(c.p.z)); // the caller's vector is untouched
    }
    const TPoint c1 = projectCenter(Vector3(0, 0, 1));
    EXPECT_EQ(c1.X, 0);
    EXPECT_EQ(c1.Y, 0);
    Vector3 a(0.6f, 0, 0.8f);
    const TPoint c2 = projectCenter(a);
    EXPECT_EQ(c2.X, 75); // fl(2.5 * 0.6) rounds to the even float 1.5
    EXPECT_EQ(c2.Y, 0);
    expectBits(a, 0.6f, 0, 0.8f);

    scale = 100;
    EXPECT_EQ(projectStereo(Vector3(1, 0, 0)).X, 200);
}

TEST(Projections, PixelDistanceToScreenAndPointOnCircle) {
    setView(1024, 768, 50);
    struct D {
        TPoint p, q;
        int d;
    };
    const D distances[] = {{{0, 0}, {3, 4}, 5}, {{10, 10}, {11, 11}, 1}, {{0, 0}, {-7, 0}, 7}, {{3, 9}, {-40, 2}, 43}};
    for (const D& c : distances) {
        EXPECT_EQ(pixelDistance(c.p, c.q), c.d);
        EXPECT_EQ(pixelDistance(c.q, c.p), c.d);
    }
    TPoint origin(0, 0);
    toScreen(origin);
    EXPECT_EQ(origin.X, 512);
    EXPECT_EQ(origin.Y, 384);
    TPoint corner(-512, -384);
    toScreen(corner);
    EXPECT_EQ(corner.X, 0);
    EXPECT_EQ(corner.Y, 0);

    struct P {
        Vector3 a, expected;
    };
    const P points[] = {
        {{0, 0, 1}, {0, 1, 0}},
        {{-0.0f, -0.0f, 1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {-1, 0, 0}},
        // x and y exactly zero but not the pole itself: taken for the pole, never a zero normalised.
        {{0, 0, 0.99999994f}, {0, 1, 0}},
        {{-0.0f, 0, -1}, {0, 1, 0}},
    };
    for (const P& c : points) {
        const Vector3 a = c.a;
        const Vector3 u = pointOnCircle(a);
        EXPECT_EQ(u.x, c.expected.x);
        EXPECT_EQ(u.y, c.expected.y);
        EXPECT_EQ(u.z, c.expected.z);
        expectBits(a, c.a.x, c.a.y, c.a.z);
    }
}

TEST(ViewMetrics, ScreensAndZooms) {
    struct Case {
        int w, h, zoom;
        int circleReach, halfDiagonal, arcReach;
        float inset, handle, circleMinZ, arcMinZ;
    };
    // Thresholds given to the digits the worked examples print; their float bits are checked below.
    const Case cases[] = {
        {1024, 768, 50, 384, 640, 905, 286.53775f, 353.46225f, 0.25201154f, 0.10982878f},
        {1024, 768, 10, 384, 640, 905, 286.53775f, 353.46225f, 0.05201283f, 0.022094054f},
        {1024, 768, 409, 384, 640, 905, 286.53775f, 353.46225f, 0.90521955f, 0.6705483f},
        {800, 600, 50, 300, 500, 707, 223.8576f, 276.1424f, 0.31622776f, 0.14004874f},
        {600, 800, 50, 400, 500, 707, 223.8576f, 276.1424f, 0.0f, 0.14004874f},
        {640, 480, 50, 240, 400, 565, 0.0f, 0.0f, 0.38461536f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.zoom));
        setView(c.w, c.h, c.zoom);
        EXPECT_EQ(circleReach, c.circleReach);
        EXPECT_EQ(halfDiagonal, c.halfDiagonal);
        EXPECT_EQ(arcReach, c.arcReach);
        // arcReach is the integer square root of 2 * halfDiagonal^2.
        EXPECT_LE(static_cast<long>(arcReach) * arcReach, 2L * halfDiagonal * halfDiagonal);
        EXPECT_GT(static_cast<long>(arcReach + 1) * (arcReach + 1), 2L * halfDiagonal * halfDiagonal);
        // A zero in the table means the example gives no figure for it.
        if (c.inset != 0.0f) {
            EXPECT_EQ(bitsOf(bezierInset), bitsOf(c.inset));
        }
        if (c.handle != 0.0f) {
            EXPECT_EQ(bitsOf(bezierHandle), bitsOf(c.handle));
        }
        if (c.circleMinZ != 0.0f) {
            EXPECT_EQ(bitsOf(circleMinZ), bitsOf(c.circleMinZ));
        }
        if (c.arcMinZ != 0.0f) {
            EXPECT_EQ(bitsOf(arcMinZ), bitsOf(c.arcMinZ));
        }
        EXPECT_LE(arcMinZ, circleMinZ);
        EXPECT_GT(arcMinZ, 0.0f);
        EXPECT_LT(circleMinZ, 1.0f);
    }
    EXPECT_EQ(bitsOf(1.0f - kappa), bitsOf(0.44771522f));
}

TEST(ViewMetrics, ThresholdsFollowTheZoom) {
    setView(1024, 768, 50);
    const float circle50 = circleMinZ, arc50 = arcMinZ;
    scale = 200;
    updateLimits();
    EXPECT_GT(circleMinZ, circle50);
    EXPECT_GT(arcMinZ, arc50);
    EXPECT_EQ(halfDiagonal, 640); // the reaches stay
}

} // namespace
