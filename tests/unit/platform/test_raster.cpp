// Outlines and arcs whose boxes reach far past the target: the rasteriser visits only the lines
// whose pixels can be visible, and of an arc only what lies within its sweep. Judged by properties
// that hold whatever the rasteriser skips: the target's edges do not change which pixels a shape
// lights, and an arc and the arc of the rest of the turn together light the whole outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "CanvasTarget.h"
#include "platform/Graphics.h"

namespace {

struct Shape {
    bool arc;
    int v[8];
    // Drawn moved by (dx, dy).
    void Draw(TCanvas& c, int dx, int dy) const {
        if (arc)
            c.Arc(v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy, v[4] + dx, v[5] + dy, v[6] + dx, v[7] + dy);
        else
            c.Ellipse(v[0] + dx, v[1] + dy, v[2] + dx, v[3] + dy);
    }
};

// A circle (now and then an ellipse) of any size from a few pixels to millions, placed so that its
// outline often crosses a target of w x h, and an arc's rays in any direction.
Shape randomShape(std::mt19937& r, int w, int h, bool arc) {
    const double radius = std::exp(std::uniform_real_distribution<double>(1.0, 14.0)(r));
    const double angle = std::uniform_real_distribution<double>(0.0, 2 * M_PI)(r);
    // The centre lies about one radius from a point of the target, in any direction.
    const double px = std::uniform_real_distribution<double>(0, w)(r), py = std::uniform_real_distribution<double>(0, h)(r);
    const double reach = radius * std::uniform_real_distribution<double>(0.8, 1.2)(r);
    const int cx = static_cast<int>(px + reach * std::cos(angle)), cy = static_cast<int>(py + reach * std::sin(angle));
    const int rx = static_cast<int>(radius), ry = r() % 5 ? rx : static_cast<int>(radius * std::uniform_real_distribution<double>(0.3, 2.0)(r));
    Shape s;
    s.arc = arc;
    const int odd = static_cast<int>(r() % 2);
    s.v[0] = cx - rx, s.v[1] = cy - ry, s.v[2] = cx + rx + odd, s.v[3] = cy + ry + odd;
    for (int i = 4; i < 8; i += 2) {
        const double a = std::uniform_real_distribution<double>(0.0, 2 * M_PI)(r);
        s.v[i] = cx + static_cast<int>(1000 * std::cos(a)), s.v[i + 1] = cy + static_cast<int>(1000 * std::sin(a));
    }
    return s;
}

TEST(Raster, TheTargetsEdgesDoNotChangeWhichPixelsAShapeLights) {
    std::mt19937 r(2024);
    const int w = 64, h = 48;
    for (int i = 0; i < 3000; ++i) {
        const Shape s = randomShape(r, w, h, i % 2 == 1);
        Scene small(w, h);
        s.Draw(small.canvas, 0, 0);
        // The same shape moved into the middle of a larger target: the part that lands where the
        // small target was must be the same pixels.
        const int dx = 1 + static_cast<int>(r() % 40), dy = 1 + static_cast<int>(r() % 40);
        Scene large(w + dx + 1 + static_cast<int>(r() % 40), h + dy + 1 + static_cast<int>(r() % 40));
        s.Draw(large.canvas, dx, dy);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(small.target.At(x, y), large.target.At(x + dx, y + dy))
                    << "shape " << i << (s.arc ? " (arc)" : " (ellipse)") << " box " << s.v[0] << ' ' << s.v[1] << ' '
                    << s.v[2] << ' ' << s.v[3] << ", pixel " << x << ',' << y;
    }
}

TEST(Raster, AnArcAndTheRestOfTheTurnLightTheWholeOutlineOverlappingOnlyAtTheirEnds) {
    std::mt19937 r(77);
    const int w = 80, h = 60;
    for (int i = 0; i < 2000; ++i) {
        const Shape s = randomShape(r, w, h, true);
        // Rays in one direction draw the whole outline, both ways: not this test's case.
        const long long sx = std::min(s.v[0], s.v[2]) + (long long)std::max(s.v[0], s.v[2]) - 1;
        const long long sy = std::min(s.v[1], s.v[3]) + (long long)std::max(s.v[1], s.v[3]) - 1;
        if ((2LL * s.v[4] - sx) * (2LL * s.v[7] - sy) == (2LL * s.v[5] - sy) * (2LL * s.v[6] - sx)) continue;
        Scene whole(w, h), there(w, h), back(w, h);
        whole.canvas.Ellipse(s.v[0], s.v[1], s.v[2], s.v[3]);
        s.Draw(there.canvas, 0, 0);
        // From the end round to the start.
        back.canvas.Arc(s.v[0], s.v[1], s.v[2], s.v[3], s.v[6], s.v[7], s.v[4], s.v[5]);
        // The box's centre, and the rays' directions, in pixels.
        const double cx = (std::min(s.v[0], s.v[2]) + std::max(s.v[0], s.v[2]) - 1) / 2.0;
        const double cy = (std::min(s.v[1], s.v[3]) + std::max(s.v[1], s.v[3]) - 1) / 2.0;
        auto nearRay = [&](int x, int y, int rx, int ry) {
            const double dx = rx - cx, dy = ry - cy, px = x - cx, py = y - cy;
            const double length = std::hypot(dx, dy);
            return px * dx + py * dy >= 0 && std::fabs(px * dy - py * dx) / length <= 1.5;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inWhole = whole.target.At(x, y) != 0, inThere = there.target.At(x, y) != 0,
                           inBack = back.target.At(x, y) != 0;
                ASSERT_EQ(inWhole, inThere || inBack) << "shape " << i << ", pixel " << x << ',' << y;
                if (inThere && inBack) {
                    ASSERT_TRUE(nearRay(x, y, s.v[4], s.v[5]) || nearRay(x, y, s.v[6], s.v[7]))
                        << "shape " << i << ": pixel " << x << ',' << y << " in both arcs, away from their ends";
                }
            }
    }
}

} // namespace
