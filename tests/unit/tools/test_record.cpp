// The record of what the program was handed: its lines, and that the replay tool, fed the record of
// a run, ends on that run's picture and axes, whatever the run went through.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EventRecord.h"
#include "RandomInput.h"
#include "ReplayInMemory.h"
#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "platform/HeadlessBackend.h"
#include "platform/Png.h"

namespace {

TBackendEvent event(TBackendEvent::Kind kind, int x = 0, int y = 0, TShiftState shift = TShiftState()) {
    TBackendEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.key = static_cast<WORD>(x);
    e.shift = shift;
    return e;
}

// Each event becomes the command that hands the form the same; ticks are held until something else
// comes or the bound is reached, and a close writes the ticks before it.
TEST(Record, WritesWhatTheFormGotAsScriptLines) {
    struct Case {
        std::vector<TBackendEvent> events;
        std::vector<std::string> lines;
    };
    const TBackendEvent tick = event(TBackendEvent::Tick);
    const Case cases[] = {
        {{tick, tick, event(TBackendEvent::KeyDown, 49), tick}, {"tick 2", "key 49"}},
        {{tick, tick, tick, tick, tick, tick, tick}, {"tick 3", "tick 3"}},
        // Only the left button zooms; the others and the modifiers are a plain move to the form.
        {{event(TBackendEvent::MouseMove, -7, 9, TShiftState() << ssLeft << ssShift),
          event(TBackendEvent::MouseMove, 5, 6, TShiftState() << ssRight << ssCtrl << ssMiddle)},
         {"drag -7 9", "move 5 6"}},
        {{tick, event(TBackendEvent::DisplayChange), tick, event(TBackendEvent::CloseRequest)},
         {"tick 1", "display 800 600", "tick 1"}},
        {{tick, event(TBackendEvent::Fatal)}, {"tick 1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        TEventRecord record([&](const std::string& line) { lines.push_back(line); }, 3);
        for (const TBackendEvent& e : c.events) record.Handed(e, 800, 600);
        EXPECT_EQ(lines, c.lines);
    }
}

struct RecordedRun {
    std::vector<std::string> axes;
    TImage picture;
};

std::string axesLine(int family, int index, const Vector3& a) {
    char line[80];
    std::snprintf(line, sizeof line, "axes %d %d %08X %08X %08X", family, index, bitsOf(a.x), bitsOf(a.y), bitsOf(a.z));
    return line;
}

// A run with random input on a headless window that changes size and is hidden and shown again
// now and then, recorded as the instrumented program records it.
RecordedRun recordedRun(unsigned seed, int width, int height, long mostTicksALine, std::string& text) {
    resetProgramStartValues();
    THeadlessBackend backend(width, height);
    TEventRecord record([&](const std::string& line) { text += line + "\n"; }, mostTicksALine);
    backend.OnHanded = [&](const TBackendEvent& e) {
        if (!record.Started()) record.Start(screenWidth, screenHeight);
        record.Handed(e, backend.ScreenWidth(), backend.ScreenHeight());
    };
    TRandomInput::Mix mix;
    mix.centre = 1;
    mix.far = 1;
    mix.mostTicks = 40;
    TRandomInput input(seed, width, height, mix);
    const int sizes[][2] = {{333, 201}, {width, height}, {97, 400}, {1280, 720}};
    for (int step = 1; step <= 400; ++step) {
        input.QueueNext(backend);
        if (step % 90 == 0) backend.QueueScreenSize(sizes[step / 90 - 1][0], sizes[step / 90 - 1][1]);
        if (step % 35 == 0) backend.QueueSeen(step % 70 != 0);
    }
    backend.QueueSeen(true);
    backend.QueueTick();
    RecordedRun run;
    RunProgram(backend, [&] {
        const int status = QuorvelantisMain();
        for (int i = 0; i < familyCount; ++i)
            for (int j = 0; j < families[i].count; ++j) run.axes.push_back(axesLine(i, j, families[i].axes[j]));
        return status;
    });
    record.Flush();
    const TSurface s = backend.WindowSurface();
    run.picture.width = s.Width();
    run.picture.height = s.Height();
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            run.picture.pixels.push_back(s.Pixels()[static_cast<std::size_t>(y) * s.Stride() + x] & 0xFFFFFFu);
    return run;
}

TEST(Record, ReplaysToTheRunsPictureAndAxes) {
    struct Case {
        unsigned seed;
        int width, height;
        long mostTicksALine;
    };
    const Case cases[] = {{1, 640, 480, 60}, {2, 301, 177, 1}, {3, 1024, 768, 1000}};
    const std::string png = testing::TempDir() + "record-replay.png";
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        std::string text;
        const RecordedRun run = recordedRun(c.seed, c.width, c.height, c.mostTicksALine, text);
        ASSERT_EQ(text.rfind("screen " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n", 0), 0u);
        ASSERT_NE(text.find("display 97 400\n"), std::string::npos);

        ReplayOptions options;
        options.axes = true;
        options.pngPath = png;
        const ReplayOutput replay = RunReplayInMemory(text, options);
        ASSERT_EQ(replay.status, 0) << replay.error;
        std::vector<std::string> axes;
        for (std::size_t at = 0, end; (end = replay.printed.find('\n', at)) != std::string::npos; at = end + 1)
            axes.push_back(replay.printed.substr(at, end - at));
        EXPECT_EQ(axes, run.axes);
        TImage picture;
        std::string error;
        ASSERT_TRUE(ReadPng(png, picture, &error)) << error;
        EXPECT_EQ(picture.width, run.picture.width);
        EXPECT_EQ(picture.height, run.picture.height);
        EXPECT_TRUE(picture.pixels == run.picture.pixels);
    }
    std::remove(png.c_str());
}

} // namespace
