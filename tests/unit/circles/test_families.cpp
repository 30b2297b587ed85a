// The five families: their counts, colours and pens, the scalars their axes are made of, the
// geometry of the cube and the icosahedron they stand for, the circles they share, and their
// turning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "TestSupport.h"
#include "circles/Families.h"

namespace {

class Families : public ::testing::Test {
protected:
    void SetUp() override { constructFamilies(); }
    void TearDown() override { destroyFamilies(); }
};

// Every axis in use, family by family.
std::vector<Vector3> axesOf(int family) {
    return std::vector<Vector3>(families[family].axes, families[family].axes + families[family].count);
}

TEST_F(Families, ConstructedVisibleWithBlackPens) {
    for (int i = 0; i < familyCount; ++i) {
        EXPECT_TRUE(families[i].visible);
        ASSERT_NE(families[i].pen, nullptr);
        EXPECT_EQ(families[i].pen->Color, clBlack);
    }
}

TEST_F(Families, BuiltWithTheirCountsAndColoursAsUnitAxes) {
    const struct {
        int count;
        TColor colour;
    } stated[familyCount] = {{9, clWhite}, {4, clBlue}, {15, 30719}, {6, clLime}, {10, clAqua}};
    buildFamilies();
    for (int i = 0; i < familyCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(families[i].count, stated[i].count);
        EXPECT_EQ(families[i].pen->Color, stated[i].colour);
        EXPECT_TRUE(families[i].visible);
        for (const Vector3& a : axesOf(i)) EXPECT_NEAR(static_cast<double>(length(a)), 1.0, 4e-8);
    }
}

// Each builder rounds a few scalars to floats once and makes its axes of them, signs aside; their
// bit patterns are stated, with the exact values they stand for (phi the golden ratio). A scalar
// formed another way (unrounded roots, floats throughout) ends a unit in the last place away.
TEST_F(Families, AxesAreMadeOfTheirFamiliesStatedScalars) {
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const struct Scalar {
        char name;
        std::uint32_t bits;
        double exact;
    } s{'s', 0x3F3504F3, 1 / std::sqrt(2.0)}, t{'t', 0x3F13CD3A, 1 / std::sqrt(3.0)},
        b{'b', 0x3E9E377A, 1 / (2 * phi)}, c{'c', 0x3F4F1BBD, phi / 2},
        g{'g', 0x3F069650, 1 / std::sqrt(1 + phi * phi)}, e{'e', 0x3F59C440, phi / std::sqrt(1 + phi * phi)},
        p{'p', 0x3EB6B162, 1 / (phi * std::sqrt(3.0))}, q{'q', 0x3F6F25EC, phi / std::sqrt(3.0)},
        zero{'0', 0x00000000, 0}, half{'h', 0x3F000000, 0.5}, one{'1', 0x3F800000, 1};
    const std::vector<Scalar> made[familyCount] = {
        {zero, one, s}, {t}, {zero, half, one, b, c}, {zero, g, e}, {zero, p, q, t},
    };
    buildFamilies();
    for (int i = 0; i < familyCount; ++i) {
        SCOPED_TRACE(i);
        std::set<char> used;
        for (const Vector3& a : axesOf(i))
            for (float v : {a.x, a.y, a.z}) {
                const auto found = std::find_if(made[i].begin(), made[i].end(), [&](const Scalar& k) {
                    return (bitsOf(v) & 0x7FFFFFFFu) == k.bits;
                });
                if (found == made[i].end()) {
                    ADD_FAILURE() << std::hex << "component " << bitsOf(v) << " is none of the family's scalars";
                } else {
                    used.insert(found->name);
                }
            }
        for (const Scalar& k : made[i]) {
            EXPECT_TRUE(used.count(k.name)) << k.name << " unused";
            // The stated bits are the float nearest the exact value, or the next one.
            EXPECT_NEAR(floatOf(k.bits), k.exact, 1.2e-7) << k.name;
        }
    }
    // Two axes as the replay tool's --axes lists them.
    EXPECT_PRED2(sameBits, families[4].axes[0], Vector3(0, floatOf(0x3EB6B162), floatOf(0x3F6F25EC)));
    EXPECT_PRED2(sameBits, families[3].axes[4], Vector3(floatOf(0x3F59C440), floatOf(0x3F069650), 0));
}

// ---- The geometry the families stand for, judged in plain doubles ------------------------------

struct Line {
    double x, y, z; // a unit direction; a line and its opposite are the same

    static Line Of(double x, double y, double z) {
        const double n = std::sqrt(x * x + y * y + z * z);
        return {x / n, y / n, z / n};
    }
    static Line Of(const Vector3& v) { return Of(v.x, v.y, v.z); }
    double Dot(const Line& o) const { return x * o.x + y * o.y + z * o.z; }
    // The same line, up to sign and the tables' float rounding.
    bool Same(const Line& o) const { return std::fabs(std::fabs(Dot(o)) - 1.0) < 1e-6; }
};

std::vector<Line> linesOf(int family) {
    std::vector<Line> lines;
    for (int j = 0; j < families[family].count; ++j) lines.push_back(Line::Of(families[family].axes[j]));
    return lines;
}

bool containsLine(const std::vector<Line>& lines, const Line& l) {
    return std::any_of(lines.begin(), lines.end(), [&](const Line& m) { return m.Same(l); });
}

// The lines (through the centre) in which exactly k of the given planes meet, each plane given by
// its normal: the axes of k-fold turns of the solid whose mirrors the planes are.
std::vector<Line> linesWhereMirrorsMeet(const std::vector<Line>& normals, int k) {
    std::vector<Line> found;
    for (size_t i = 0; i < normals.size(); ++i)
        for (size_t j = i + 1; j < normals.size(); ++j) {
            const Line& a = normals[i];
            const Line& b = normals[j];
            const Line d = Line::Of(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
            int planes = 0;
            for (const Line& n : normals) planes += std::fabs(n.Dot(d)) < 1e-6;
            if (planes == k && !containsLine(found, d)) found.push_back(d);
        }
    return found;
}

// Same lines, each once, in any order.
void expectSameLines(const std::vector<Line>& actual, const std::vector<Line>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (const Line& l : expected) EXPECT_TRUE(containsLine(actual, l)) << l.x << "," << l.y << "," << l.z;
}

// A mirror family is the set of a solid's mirror planes: reflecting one mirror in another gives a
// mirror of the same solid.
TEST_F(Families, MirrorFamiliesAreClosedUnderReflectionInTheirOwnPlanes) {
    buildFamilies();
    for (int family : {0, 2}) {
        SCOPED_TRACE(family);
        const std::vector<Line> planes = linesOf(family);
        for (size_t i = 0; i < planes.size(); ++i) {
            EXPECT_FALSE(containsLine(std::vector<Line>(planes.begin(), planes.begin() + i), planes[i])) << "plane " << i << " twice";
            for (const Line& m : planes) {
                const double k = 2 * planes[i].Dot(m);
                const Line reflected = Line::Of(planes[i].x - k * m.x, planes[i].y - k * m.y, planes[i].z - k * m.z);
                EXPECT_TRUE(containsLine(planes, reflected)) << "plane " << i << " reflected";
            }
        }
    }
}

// The cube's body diagonals are where three of its mirrors meet (its 3-fold axes); the
// icosahedron's vertices where five of its mirrors meet, and its face centres (the dodecahedron's
// vertices) where three do. Each diagonal and vertex family is the planes at right angles to those.
TEST_F(Families, DiagonalAndVertexFamiliesAreAtRightAnglesToTheSolidsAxes) {
    buildFamilies();
    const std::vector<Line> bodyDiagonals = linesWhereMirrorsMeet(linesOf(0), 3);
    const std::vector<Line> vertices = linesWhereMirrorsMeet(linesOf(2), 5);
    const std::vector<Line> faceCentres = linesWhereMirrorsMeet(linesOf(2), 3);
    // A cube has 8 corners, an icosahedron 12 vertices and 20 faces: half as many lines.
    ASSERT_EQ(bodyDiagonals.size(), 4u);
    ASSERT_EQ(vertices.size(), 6u);
    ASSERT_EQ(faceCentres.size(), 10u);
    // The cube's diagonals are its corners' directions, (+-1, +-1, +-1), in the cube the mirrors
    // (1, 0, 0), (0, 1, 0), (0, 0, 1) belong to.
    for (double y : {-1.0, 1.0})
        for (double z : {-1.0, 1.0}) EXPECT_TRUE(containsLine(bodyDiagonals, Line::Of(1, y, z)));
    {
        SCOPED_TRACE("cube diagonals");
        expectSameLines(linesOf(1), bodyDiagonals);
    }
    {
        SCOPED_TRACE("icosahedron vertices");
        expectSameLines(linesOf(3), vertices);
    }
    {
        SCOPED_TRACE("dodecahedron vertices");
        expectSameLines(linesOf(4), faceCentres);
    }
    // The icosahedron is the one whose vertices are (0, +-phi, +-1), (+-1, 0, +-phi) and
    // (+-phi, +-1, 0), not the one turned a quarter about an axis: that one has the same mirrors
    // through the coordinate axes and is made of the same scalars.
    const double phi = (1 + std::sqrt(5.0)) / 2;
    std::vector<Line> stated;
    for (double sign : {-1.0, 1.0}) {
        stated.push_back(Line::Of(0, phi, sign));
        stated.push_back(Line::Of(sign, 0, phi));
        stated.push_back(Line::Of(phi, sign, 0));
    }
    SCOPED_TRACE("the icosahedron's position");
    expectSameLines(vertices, stated);
}

// Two lines of one family meet at the angles of its solid: 45, 60 or 90 degrees for the cube's
// mirrors, 70.53 for its diagonals, 36, 60, 72 or 90 for the icosahedron's mirrors, 63.43 for its
// vertices, 41.81 or 70.53 for the dodecahedron's; each of those somewhere, and never 0 degrees: no
// line of a family comes twice.
TEST_F(Families, LinesOfOneFamilyMeetAtTheirSolidsAngles) {
    const double phi = (1 + std::sqrt(5.0)) / 2;
    // The cosines of those angles.
    const std::vector<double> cosines[familyCount] = {
        {std::sqrt(0.5), 0.5, 0.0},
        {1 / 3.0},
        {phi / 2, 0.5, 1 / (2 * phi), 0.0},
        {1 / std::sqrt(5.0)},
        {std::sqrt(5.0) / 3, 1 / 3.0},
    };
    buildFamilies();
    for (int i = 0; i < familyCount; ++i) {
        SCOPED_TRACE(i);
        const std::vector<Line> lines = linesOf(i);
        std::vector<int> seen(cosines[i].size(), 0);
        for (size_t j = 0; j < lines.size(); ++j)
            for (size_t k = j + 1; k < lines.size(); ++k) {
                const double cosine = std::fabs(lines[j].Dot(lines[k]));
                const auto at = std::find_if(cosines[i].begin(), cosines[i].end(),
                                             [&](double c) { return std::fabs(cosine - c) < 1e-6; });
                if (at == cosines[i].end()) {
                    ADD_FAILURE() << "axes " << j << " and " << k << " meet at " << std::acos(cosine) * 180 / M_PI
                                  << " degrees";
                } else {
                    ++seen[at - cosines[i].begin()];
                }
            }
        for (size_t n = 0; n < seen.size(); ++n)
            EXPECT_GT(seen[n], 0) << "no two lines at " << std::acos(cosines[i][n]) * 180 / M_PI << " degrees";
    }
}

// The circles two families share: the coordinate axes are mirrors of both the cube and the
// icosahedron, and the cube's diagonals are also face centres of the icosahedron. Each pair is
// built the same way and turned by the same arithmetic, so the copies are identical bit for bit.
void expectSharedCopiesIdentical() {
    const int cube[3] = {0, 3, 6}, icosa[3] = {0, 5, 10};
    for (int j = 0; j < 3; ++j) EXPECT_PRED2(sameBits, families[0].axes[cube[j]], families[2].axes[icosa[j]]) << j;
    for (int j = 0; j < 4; ++j) EXPECT_PRED2(sameBits, families[1].axes[j], families[4].axes[6 + j]) << j;
}

// Drawn twice, the shared circles leave 37 distinct ones of the 44 axes.
TEST_F(Families, TheFortyFourAxesGiveThirtySevenDistinctCircles) {
    buildFamilies();
    expectSharedCopiesIdentical();
    std::vector<Line> all, distinct;
    for (int i = 0; i < familyCount; ++i)
        for (const Line& l : linesOf(i)) {
            all.push_back(l);
            if (!containsLine(distinct, l)) distinct.push_back(l);
        }
    EXPECT_EQ(all.size(), 44u);
    EXPECT_EQ(distinct.size(), 37u);
}

TEST_F(Families, IdentitySpinLeavesEveryAxisAndSharedCopiesStayIdentical) {
    buildFamilies();
    std::vector<Vector3> built[familyCount];
    for (int i = 0; i < familyCount; ++i) built[i] = axesOf(i);
    spin = rotationAbout(Vector3(1, 0, 0), 0.0f);
    for (int k = 0; k < 1000; ++k) spinAll();
    for (int i = 0; i < familyCount; ++i)
        for (int j = 0; j < families[i].count; ++j) EXPECT_PRED2(sameBits, families[i].axes[j], built[i][j]);

    Vector3 axis(0.3f, -0.5f, 0.2f);
    normalize(axis);
    spin = rotationAbout(axis, 0.0123f);
    for (int k = 0; k < 500; ++k) spinAll();
    expectSharedCopiesIdentical();
}

TEST_F(Families, SpinTurnsHiddenFamiliesAndNothingBeyondCount) {
    buildFamilies();
    families[3].visible = false;
    families[3].axes[7] = Vector3(9, 9, 9); // beyond count: never read or written
    const Vector3 before = families[3].axes[2];
    ASSERT_EQ(before.y, 0.0f);
    spin = rotationAbout(Vector3(0, 0, 1), static_cast<float>(M_PI / 2));
    spinAll();
    // A quarter turn about z takes (x, 0, z) to about (0, x, z): the sine rounds to exactly 1.
    EXPECT_NEAR(families[3].axes[2].x, 0.0, 1e-7);
    EXPECT_EQ(families[3].axes[2].y, before.x);
    EXPECT_EQ(families[3].axes[7].x, 9.0f);

    Semej empty; // count 0 as built by no builder
    empty.count = 0;
    empty.axes[0] = Vector3(1, 2, 3);
    spinFamily(empty);
    EXPECT_EQ(empty.axes[0].x, 1.0f);
}

} // namespace
