// Long random input through the form's own handlers: pointer moves far beyond the window, drags at
// any row, every key code, and frames in between. Nothing may leave its range.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "CallLog.h"
#include "RandomInput.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "platform/HeadlessBackend.h"

namespace {

struct Observed {
    long frames = 0;
    bool scaleInRange = true;
    bool axesSound = true;
    double worstLength = 0;
};

void check(Observed& o) {
    ++o.frames;
    if (scale < 10 || scale > 409) o.scaleInRange = false;
    for (int i = 0; i < familyCount; ++i)
        for (int j = 0; j < families[i].count; ++j) {
            const Vector3& a = families[i].axes[j];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) o.axesSound = false;
            o.worstLength = std::max(o.worstLength, std::fabs(static_cast<double>(length(a)) - 1.0));
        }
}

TEST(Property, RandomInputKeepsEveryQuantityInRange) {
    const int sizes[][2] = {{320, 240}, {240, 320}, {97, 61}, {2, 2}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        resetProgramStartValues();
        THeadlessBackend backend(w, h);
        // Pointers up to four screens past every edge.
        TRandomInput::Mix mix;
        mix.beyond = 4;
        mix.mostTicks = 5;
        TRandomInput input(1234 + w, w, h, mix);
        for (int step = 0; step < 4000; ++step) input.QueueNext(backend);
        // Every key code but Esc, which would end the run.
        for (int code = 0; code <= 65535; ++code)
            if (code != 27) backend.QueueKey(static_cast<WORD>(code));
        backend.QueueTick(3);
        // The extremes of the pointer's range.
        for (int row : {INT_MIN, -1, 0, h - 1, h, INT_MAX}) {
            backend.QueueMouseMove(0, row, TShiftState() << ssLeft);
            backend.QueueTick();
        }
        Observed seen;
        backend.AfterTick = [&](long) { check(seen); };
        EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
        EXPECT_GT(seen.frames, 1000);
        EXPECT_TRUE(seen.scaleInRange);
        EXPECT_TRUE(seen.axesSound);
        EXPECT_LT(seen.worstLength, 1e-4);
    }
}

// What the random walk above never reaches: a one-pixel screen, whose half-diagonal of 0 sends even
// the pole to the Bezier curves, and pointers so far off centre that their squared offsets exceed
// the int range. The turn must follow the offset, the axes stay sound, and every drawn coordinate
// stay near the screen (a NaN turned into an int lands near INT_MIN).
TEST(Property, OnePixelScreenAndFarthestPointers) {
    struct Case {
        int width, height, x, y;
    };
    const Case cases[] = {
        {1, 1, 0, 0},
        {1, 1, 5, -3},
        {1024, 768, 512 + 46341, 384 + 46341},
        {1024, 768, INT_MAX, 384},
        {1024, 768, INT_MIN, INT_MIN},
        {64, 48, INT_MIN, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " pointer " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        resetProgramStartValues();
        THeadlessBackend backend(c.width, c.height);
        backend.QueueMouseMove(c.x, c.y);
        backend.QueueTick(40);
        TCallLog log;
        backend.BeforeTick = [&](long) { backBuffer->Canvas->SetObserver(&log); };
        Observed seen;
        backend.AfterTick = [&](long) { check(seen); };
        EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
        EXPECT_EQ(seen.frames, 40);
        EXPECT_TRUE(seen.axesSound);
        EXPECT_LT(seen.worstLength, 1e-4);
        const double offset = std::hypot(double(c.x) - c.width / 2, double(c.y) - c.height / 2);
        EXPECT_NEAR(spinAngle, offset * 0.0005, offset * 1e-9 + 1e-7);

        long farthest = 0;
        for (const CanvasCall& call : log.Calls()) {
            if (call.kind == CanvasCall::FillRect) continue;
            for (int v : call.ints) farthest = std::max(farthest, std::labs(v));
            for (const TPoint& p : call.points) farthest = std::max({farthest, std::labs(p.X), std::labs(p.Y)});
        }
        EXPECT_LT(farthest, 1000000) << "a drawing call far off the screen";
    }
}

} // namespace
