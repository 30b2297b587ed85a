// The five families: their axes bit for bit, their pens, and their turning.
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "circles/Families.h"

namespace {

// The families are program-wide, so each test gets them newly constructed and gives them up
// afterwards, even when an assertion ends it early.
class Families : public ::testing::Test {
protected:
    void SetUp() override { constructFamilies(); }
    void TearDown() override { destroyFamilies(); }
};

// The scalars the axis tables are made of, as float bit patterns.
const float s = floatOf(0x3F3504F3), t = floatOf(0x3F13CD3A), b = floatOf(0x3E9E377A), c = floatOf(0x3F4F1BBD),
            g = floatOf(0x3F069650), e = floatOf(0x3F59C440), p = floatOf(0x3EB6B162), q = floatOf(0x3F6F25EC);

struct Table {
    int count;
    TColor colour;
    std::vector<Vector3> axes;
};

// Rows and axes stand in the order of the families' own arrays, since the tests compare them index
// by index. The last four axes of the fifth row repeat the second row.
const Table tables[5] = {
    {9, clWhite, {{1, 0, 0}, {0, s, s}, {0, s, -s}, {0, 1, 0}, {s, 0, s}, {-s, 0, s}, {0, 0, 1}, {s, s, 0}, {s, -s, 0}}},
    {4, clBlue, {{t, t, t}, {t, -t, t}, {-t, -t, t}, {-t, t, t}}},
    {15, 30719, {{1, 0, 0}, {c, b, 0.5f}, {c, -b, 0.5f}, {-c, b, 0.5f}, {-c, -b, 0.5f}, {0, 1, 0}, {0.5f, c, b},
                 {0.5f, c, -b}, {0.5f, -c, b}, {0.5f, -c, -b}, {0, 0, 1}, {b, 0.5f, c}, {-b, 0.5f, c}, {b, 0.5f, -c},
                 {-b, 0.5f, -c}}},
    {6, clLime, {{0, e, g}, {0, e, -g}, {g, 0, e}, {-g, 0, e}, {e, g, 0}, {e, -g, 0}}},
    {10, clAqua, {{0, p, q}, {0, -p, q}, {q, 0, p}, {q, 0, -p}, {p, q, 0}, {-p, q, 0}, {t, t, t}, {t, -t, t},
                  {-t, -t, t}, {-t, t, t}}},
};

// Compares bits because == would take 0 and -0 as equal.
bool identical(const Vector3& u, const Vector3& v) {
    return bitsOf(u.x) == bitsOf(v.x) && bitsOf(u.y) == bitsOf(v.y) && bitsOf(u.z) == bitsOf(v.z);
}

TEST_F(Families, ConstructedEmptyVisibleWithBlackPens) {
    for (int i = 0; i < familyCount; ++i) {
        EXPECT_EQ(families[i].count, 0);
        EXPECT_TRUE(families[i].visible);
        ASSERT_NE(families[i].pen, nullptr);
        EXPECT_EQ(families[i].pen->Color, clBlack);
        EXPECT_EQ(families[i].axes[0].x, 0.0f);
    }
}

TEST_F(Families, BuiltBitForBitWithTheirColours) {
    buildFamilies();
    for (int i = 0; i < familyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(families[i].count, tables[i].count);
        EXPECT_EQ(families[i].pen->Color, tables[i].colour);
        EXPECT_TRUE(families[i].visible);
        for (int j = 0; j < tables[i].count; ++j) {
            EXPECT_TRUE(identical(families[i].axes[j], tables[i].axes[j])) << "axis " << j;
            // The tolerance is smaller than the gap between 1 and the next float below it, about
            // 6e-8.
            EXPECT_NEAR(static_cast<double>(length(families[i].axes[j])), 1.0, 4e-8);
        }
    }
    // Decimal literals check the values apart from the bit patterns the table is made of: these
    // two are p and e.
    EXPECT_EQ(families[4].axes[0].y, 0.35682207f);
    EXPECT_EQ(families[3].axes[4].x, 0.8506508f);
}

TEST_F(Families, IdentitySpinLeavesEveryAxisAndSharedCopiesStayIdentical) {
    buildFamilies();
    // A turn by zero must not change a single bit, however often it is repeated.
    spin = rotationAbout(Vector3(1, 0, 0), 0.0f);
    for (int k = 0; k < 1000; ++k) spinAll();
    for (int i = 0; i < familyCount; ++i)
        for (int j = 0; j < tables[i].count; ++j) EXPECT_TRUE(identical(families[i].axes[j], tables[i].axes[j]));

    Vector3 axis(0.3f, -0.5f, 0.2f);
    normalize(axis);
    spin = rotationAbout(axis, 0.0123f);
    for (int k = 0; k < 500; ++k) spinAll();
    // The two families hold these axes as separate copies, at 0 to 3 and at 6 to 9. Each copy is
    // turned on its own, so they stay equal only if both go through the same arithmetic.
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(identical(families[1].axes[j], families[4].axes[6 + j])) << j;
    // Positions of the x, y and z unit axes in the first and the third family.
    const int cube[3] = {0, 3, 6}, icosa[3] = {0, 5, 10};
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(identical(families[0].axes[cube[j]], families[2].axes[icosa[j]])) << j;
}

TEST_F(Families, SpinTurnsHiddenFamiliesAndNothingBeyondCount) {
    buildFamilies();
    families[3].visible = false;
    // This family counts 6 axes, so slots 0 to 5 are in use and slot 7 must keep its marker.
    families[3].axes[7] = Vector3(9, 9, 9); // beyond count: never read or written
    spin = rotationAbout(Vector3(0, 0, 1), static_cast<float>(M_PI / 2));
    spinAll();
    // (g, 0, e) turned a quarter about z goes to about (0, g, e).
    EXPECT_NEAR(families[3].axes[2].x, 0.0, 1e-7);
    // Exact, unlike x: the sine of the rounded quarter turn is 1 as a float, while its cosine is a
    // tiny non-zero value.
    EXPECT_EQ(families[3].axes[2].y, g);
    EXPECT_EQ(families[3].axes[7].x, 9.0f);

    Semej empty; // count 0 as built by no builder
    empty.count = 0;
    empty.axes[0] = Vector3(1, 2, 3);
    // The quarter turn is still set, so turning this axis by mistake would take x from 1 to about
    // -2.
    spinFamily(empty);
    EXPECT_EQ(empty.axes[0].x, 1.0f);
}

} // namespace
