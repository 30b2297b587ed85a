// The call log: canvas calls kept as values from a frame's clear on, and replayed onto another
// canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallLog.h"
#include "CanvasTarget.h"
#include "platform/Graphics.h"

namespace {

// The log that starts after a frame's clear: nothing before the first FillRect, not the clear
// itself, everything after it; restarted, it waits for the next clear.
TEST(CallLog, AFramesLogStartsAfterItsClear) {
    TCallLog log(TCallLog::AfterClear);
    TCanvas canvas;
    canvas.SetObserver(&log);
    TPen white, red;
    white.Color = clWhite;
    red.Color = clRed;
    for (int frame = 0; frame < 2; ++frame) {
        log.Restart();
        canvas.Pen = &white;
        canvas.Ellipse(0, 0, 5, 5);
        canvas.FillRect(TRect(0, 0, 64, 48));
        canvas.Pen = &red;
        canvas.Arc(1, 2, 3, 4, 5, 6, 7, 8);
        canvas.FillRect(TRect(1, 1, 2, 2));
        EXPECT_EQ(TraceLines(log.Calls()),
                  (std::vector<std::string>{"pen 000000FF", "arc 1 2 3 4 5 6 7 8", "fillrect 1 1 2 2"}))
            << "frame " << frame;
    }
    // Handed on as they come, nothing is kept.
    std::vector<std::string> handed;
    log.OnCall = [&](const CanvasCall& c) { handed.push_back(TraceLine(c)); };
    log.Restart();
    canvas.FillRect(TRect(0, 0, 64, 48));
    canvas.Ellipse(1, 2, 3, 4);
    EXPECT_EQ(handed, std::vector<std::string>{"ellipse 1 2 3 4"});
    EXPECT_TRUE(log.Calls().empty());
}

// A frame's calls replayed from its log after the same clear draw what the frame drew, pen colours
// and all: what the benchmark does with a recorded frame.
TEST(CallLog, ReplayAfterTheSameClearDrawsTheSamePixels) {
    const TRect screen(0, 0, 200, 150);
    TBrush navy, clear;
    navy.Color = clNavy;
    clear.Style = bsClear;
    Scene original(200, 150), replayed(200, 150);
    TCallLog log(TCallLog::AfterClear);
    original.canvas.SetObserver(&log);
    original.canvas.Brush = &navy;
    original.canvas.FillRect(screen);
    original.canvas.Brush = &clear;
    TPen pen;
    pen.Color = clLime;
    original.canvas.Pen = &pen;
    original.canvas.Ellipse(20, 15, 181, 131);
    pen.Color = clAqua;
    original.canvas.Pen = &pen;
    original.canvas.Arc(-40, -30, 150, 160, 150, 40, 20, -30);
    const TPoint curve[] = {{10, 10}, {60, 140}, {140, -20}, {190, 130}, {100, 140}, {20, 100}, {5, 5}};
    original.canvas.PolyBezier(curve, 6);
    ASSERT_EQ(log.Calls().size(), 5u);

    replayed.canvas.Brush = &navy;
    replayed.canvas.FillRect(screen);
    replayed.canvas.Brush = &clear;
    Replay(replayed.canvas, log.Calls());
    for (TColor colour : {clLime, clAqua, clNavy}) {
        const std::uint32_t pixel = ColorToPixel(colour);
        EXPECT_GT(original.target.Lit(pixel).size(), 100u);
        EXPECT_EQ(replayed.target.Lit(pixel), original.target.Lit(pixel)) << std::hex << colour;
    }
    // The replay is seen as the same calls.
    TCallLog again;
    replayed.canvas.SetObserver(&again);
    Replay(replayed.canvas, log.Calls());
    EXPECT_EQ(again.Calls(), log.Calls());
}

} // namespace
