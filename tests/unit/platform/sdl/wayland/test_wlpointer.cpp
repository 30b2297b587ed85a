// The pointer on Wayland, from the compositor's 1/256 of a logical unit to our buffer's pixels: the
// pixel the pointer rests on comes back whatever the scale, however the compositor rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/sdl/wayland/FixedPoint.h"

namespace {

// What a compositor sends for a pointer resting on the corner of output pixel p (where a pointer on
// an X11 or DRM output rests): its place in logical units, p * units / pixels, to the nearest 1/256.
std::int32_t CompositorFixed(int p, int pixels, int units) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(p) * units / pixels * 256.0));
}

struct Scaled {
    const char* what;
    int pixels, units;
};

// The window's width in pixels and in the logical units the compositor reports for it.
const Scaled kScales[] = {
    {"scale 1", 1280, 1280},
    {"scale 2", 1280, 640},
    {"scale 3", 3840, 1280},
    {"scale 1.25", 1920, 1536},
    {"scale 1.5, units cut to 853 of 853.33", 1280, 853},
    {"scale 1.5, whole units", 1281, 854},
    {"scale 1.75, units cut to 1462 of 1462.86", 2560, 1462},
};

TEST(WaylandPointer, EveryPixelOfTheOutputComesBackAtEveryScale) {
    for (const Scaled& s : kScales)
        for (int p = 0; p < s.pixels; ++p)
            ASSERT_EQ(FixedToPixel(CompositorFixed(p, s.pixels, s.units), s.pixels, s.units), p) << s.what;
}

TEST(WaylandPointer, AnywhereInsideAPixelIsThatPixel) {
    for (const Scaled& s : kScales)
        for (int p = 0; p < s.pixels; p += 7) {
            // A quarter and three quarters of the way across the pixel.
            for (double f : {0.25, 0.75}) {
                const auto fixed = static_cast<std::int32_t>(std::nearbyint((p + f) * s.units / s.pixels * 256.0));
                ASSERT_EQ(FixedToPixel(fixed, s.pixels, s.units), p) << s.what << ", " << f << " into pixel " << p;
            }
        }
}

TEST(WaylandPointer, TheCentreOfAnOutputAtScaleOneAndAHalfIsItsCentrePixel) {
    // 1280 x 800 pixels shown as 853 x 533 units: the centre pixel (640, 400) lies at (426.67, 266.67).
    // Whole units, (426, 266), would have made it (639, 399), and the picture would not stop.
    EXPECT_EQ(FixedToPixel(CompositorFixed(640, 1280, 853), 1280, 853), 640);
    EXPECT_EQ(FixedToPixel(CompositorFixed(400, 800, 533), 800, 533), 400);
    EXPECT_EQ(FixedToPixel(426 * 256, 1280, 853), 639);
}

TEST(WaylandPointer, BeyondTheLeftOrTopEdgeDuringADragIsOutside) {
    // With a button held the compositor goes on reporting the pointer past the window's edges.
    EXPECT_EQ(FixedToPixel(-1, 1280, 853), -1);
    EXPECT_EQ(FixedToPixel(CompositorFixed(-1, 1280, 853), 1280, 853), -1);
    EXPECT_EQ(FixedToPixel(CompositorFixed(-10, 1280, 640), 1280, 640), -10);
    EXPECT_EQ(FixedToPixel(CompositorFixed(1290, 1280, 853), 1280, 853), 1290);
}

} // namespace
