// The saver's script (SaverScript.h) against the saver itself: replayed, the script draws what the
// shared layer's screen-saver mode draws on the headless backend, frame for frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CallLog.h"
#include "ReplayInMemory.h"
#include "SaverScript.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Drawing.h"
#include "platform/HeadlessBackend.h"

namespace {

// The trace of `frames` ticks of the program on the headless backend as a screen saver, in the
// replay tool's words.
std::string SaverTrace(long frames, int width, int height) {
    resetProgramStartValues();
    THeadlessBackend backend(width, height);
    backend.TurnByItself();
    backend.QueueTick(frames);
    std::string trace;
    TCallLog log(TCallLog::AfterClear);
    log.OnCall = [&trace](const CanvasCall& call) { trace += TraceLine(call) + "\n"; };
    backend.BeforeTick = [&](long frame) {
        trace += "frame " + std::to_string(frame) + "\n";
        log.Restart();
        if (backBuffer) backBuffer->Canvas->SetObserver(&log);
    };
    EXPECT_EQ(RunProgram(backend, QuorvelantisMain), 0);
    return trace;
}

TEST(SaverScript, ReplayedItDrawsWhatTheSaverDrawsFrameForFrame) {
    // Past the first few points of the circle, on a screen whose halves truncate.
    const struct {
        long frames;
        int width, height;
    } cases[] = {{200, 320, 200}, {130, 153, 113}, {3, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TSaverScript script(c.frames, c.width, c.height);
        ReplayOptions trace;
        trace.trace = true;
        const ReplayOutput replayed = RunReplayInMemory(script, trace);
        ASSERT_EQ(replayed.status, 0) << replayed.error;
        const std::string saver = SaverTrace(c.frames, c.width, c.height);
        EXPECT_NE(saver.find("frame " + std::to_string(c.frames) + "\n"), std::string::npos);
        EXPECT_TRUE(replayed.printed == saver) << "the replay and the saver part at byte "
                                               << std::mismatch(saver.begin(), saver.end(), replayed.printed.begin(), replayed.printed.end()).first - saver.begin();
    }
}

// The screen first, then moves and ticks by turns, the ticks adding up to the frames asked.
TEST(SaverScript, TheScreenThenMovesEachFollowedByItsTicks) {
    for (const long frames : {0L, 1L, 3600L}) {
        TSaverScript script(frames, 1920, 1080);
        ScriptCommand c;
        std::string error;
        ASSERT_TRUE(script.Next(c, error));
        EXPECT_EQ(ScriptLine(c), "screen 1920 1080");
        long ticks = 0, moves = 0;
        ScriptCommand::Kind previous = ScriptCommand::Screen;
        while (script.Next(c, error)) {
            ASSERT_NE(c.kind, previous) << "two " << ScriptLine(c) << " in a row";
            if (c.kind == ScriptCommand::Tick) {
                ticks += c.a;
            } else {
                ++moves;
            }
            previous = c.kind;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(ticks, frames);
        if (frames > 0) {
            EXPECT_EQ(previous, ScriptCommand::Tick);
        }
        // A round passes each of the circle's 96 points once, and comes back to the first.
        if (frames == 3600) {
            EXPECT_EQ(moves, 97);
        }
    }
}

} // namespace
