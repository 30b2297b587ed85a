// The five families: their axes bit for bit, the geometry they stand for, their pens, and their
// turning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "circles/Families.h"

namespace {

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

TEST_F(Families, ConstructedVisibleWithBlackPens) {
    for (int i = 0; i < familyCount; ++i) {
        EXPECT_TRUE(families[i].visible);
        ASSERT_NE(families[i].pen, nullptr);
        EXPECT_EQ(families[i].pen->Color, clBlack);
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
            EXPECT_TRUE(sameBits(families[i].axes[j], tables[i].axes[j])) << "axis " << j;
            EXPECT_NEAR(static_cast<double>(length(families[i].axes[j])), 1.0, 4e-8);
        }
    }
    EXPECT_EQ(families[4].axes[0].y, 0.35682207f);
    EXPECT_EQ(families[3].axes[4].x, 0.8506508f);
}

// ---- The geometry the tables stand for, judged in plain doubles --------------------------------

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
    // Neighbouring vertices of an icosahedron are 63.43 degrees apart (cos = 1/sqrt 5).
    int neighbours = 0;
    for (size_t i = 0; i < vertices.size(); ++i)
        for (size_t j = i + 1; j < vertices.size(); ++j)
            neighbours += std::fabs(std::fabs(vertices[i].Dot(vertices[j])) - 1 / std::sqrt(5.0)) < 1e-6;
    EXPECT_EQ(neighbours, 15);
}

// The three shared cube and icosahedron mirrors and the four cube diagonals, which are also face
// centres of the icosahedron, are drawn twice: 44 axes, 37 distinct circles.
TEST_F(Families, TheFortyFourAxesGiveThirtySevenDistinctCircles) {
    buildFamilies();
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
    spin = rotationAbout(Vector3(1, 0, 0), 0.0f);
    for (int k = 0; k < 1000; ++k) spinAll();
    for (int i = 0; i < familyCount; ++i)
        for (int j = 0; j < tables[i].count; ++j) EXPECT_TRUE(sameBits(families[i].axes[j], tables[i].axes[j]));

    Vector3 axis(0.3f, -0.5f, 0.2f);
    normalize(axis);
    spin = rotationAbout(axis, 0.0123f);
    for (int k = 0; k < 500; ++k) spinAll();
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(sameBits(families[1].axes[j], families[4].axes[6 + j])) << j;
    const int cube[3] = {0, 3, 6}, icosa[3] = {0, 5, 10};
    for (int j = 0; j < 3; ++j) EXPECT_TRUE(sameBits(families[0].axes[cube[j]], families[2].axes[icosa[j]])) << j;
}

TEST_F(Families, SpinTurnsHiddenFamiliesAndNothingBeyondCount) {
    buildFamilies();
    families[3].visible = false;
    families[3].axes[7] = Vector3(9, 9, 9); // beyond count: never read or written
    spin = rotationAbout(Vector3(0, 0, 1), static_cast<float>(M_PI / 2));
    spinAll();
    // (g, 0, e) turned a quarter about z goes to about (0, g, e).
    EXPECT_NEAR(families[3].axes[2].x, 0.0, 1e-7);
    EXPECT_EQ(families[3].axes[2].y, g);
    EXPECT_EQ(families[3].axes[7].x, 9.0f);

    Semej empty; // count 0 as built by no builder
    empty.count = 0;
    empty.axes[0] = Vector3(1, 2, 3);
    spinFamily(empty);
    EXPECT_EQ(empty.axes[0].x, 1.0f);
}

} // namespace
