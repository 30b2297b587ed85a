// The screen-derived measures that decide how a circle is drawn, checked bit for bit against worked
// examples.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "geometry/Projection.h"
#include "geometry/ViewMetrics.h"

namespace {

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
