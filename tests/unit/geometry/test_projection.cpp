// Projections from the sphere to screen pixels, checked against worked examples.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "geometry/Projection.h"
#include "geometry/Vector.h"
#include "geometry/ViewMetrics.h"

namespace {

TEST(Projections, StereographicAndCentreExamples) {
    // The projections read global view state, so each test sets its own view first and doesn't
    // depend on what ran before.
    setView(1024, 768, 50);
    struct Case {
        Vector3 p;
        int x, y;
    };
    // At zoom 50 a point with z = 0 lands at 2 * 50 times its x and y. 0.3f lies just above 0.3,
    // so flooring -30.000001 would give -31.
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
    EXPECT_PRED2(sameBits, a, Vector3(0.6f, 0, 0.8f));

    // Set without another setView: the projection must pick up the new zoom at the call, 2 * 100 *
    // 1 = 200.
    scale = 100;
    EXPECT_EQ(projectStereo(Vector3(1, 0, 0)).X, 200);
}

TEST(Projections, PixelDistanceToScreenAndPointOnCircle) {
    setView(1024, 768, 50);
    struct D {
        TPoint p, q;
        int d;
    };
    // Distances are cut to whole pixels: the last pair is sqrt(43^2 + 7^2) = 43.57, which rounding
    // would make 44.
    const D distances[] = {{{0, 0}, {3, 4}, 5}, {{10, 10}, {11, 11}, 1}, {{0, 0}, {-7, 0}, 7}, {{3, 9}, {-40, 2}, 43}};
    for (const D& c : distances) {
        EXPECT_EQ(pixelDistance(c.p, c.q), c.d);
        EXPECT_EQ(pixelDistance(c.q, c.p), c.d);
    }
    TPoint origin(0, 0);
    toScreen(origin);
    EXPECT_EQ(origin.X, 512);
    EXPECT_EQ(origin.Y, 384);
    // Only the centre (512, 384) is added and y isn't flipped, so the negative corner becomes the
    // top left pixel.
    TPoint corner(-512, -384);
    toScreen(corner);
    EXPECT_EQ(corner.X, 0);
    EXPECT_EQ(corner.Y, 0);

    struct P {
        Vector3 a, expected;
    };
    // The result is (-y, x, 0) at unit length, at right angles to a; with x = y = 0 that has no
    // direction, hence the fixed (0, 1, 0).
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
        // Compared by value, not by bits, so a zero of either sign passes.
        EXPECT_EQ(u.x, c.expected.x);
        EXPECT_EQ(u.y, c.expected.y);
        EXPECT_EQ(u.z, c.expected.z);
        EXPECT_PRED2(sameBits, a, c.a);
    }
}

} // namespace
