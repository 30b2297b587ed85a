// The replay runner: what a bad line, a failed write and the trace do to a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "ReplayInMemory.h"
#include "ScriptRunner.h"
#include "Script.h"
#include "ScriptText.h"
#include "TestSupport.h"

namespace {

// The frames of the lines before a bad one are run and traced, and nothing after it; the axes and
// the PNG, which describe the end of the script, are not written. Also when Esc ended the program
// before the bad line was reached.
TEST(Replay, ABadLineEndsTheRunThereWithNoAxesAndNoPng) {
    const std::string png = ::testing::TempDir() + "qv-bad-line.png";
    const std::string prefixes[] = {"screen 64 48\ntick 2\nmove 5 5\ntick\n", "tick\nkey 27\ntick\n", ""};
    for (const std::string& prefix : prefixes) {
        std::remove(png.c_str());
        ReplayOptions all;
        all.trace = all.axes = true;
        all.pngPath = png;
        TScriptReader bad(TextReads(prefix + "move 1\ntick 5\n", 3));
        const ReplayOutput traced = RunReplayInMemory(bad, all);
        EXPECT_EQ(traced.status, 2) << prefix;
        EXPECT_EQ(traced.error, "line " + std::to_string(std::count(prefix.begin(), prefix.end(), '\n') + 1) +
                                    ": 'move' takes X and Y");
        EXPECT_NE(access(png.c_str(), F_OK), 0) << "a PNG was written for a bad script: " << prefix;

        ReplayOptions trace;
        trace.trace = true;
        TScriptReader good(TextReads(prefix));
        const ReplayOutput expected = RunReplayInMemory(good, trace);
        EXPECT_EQ(expected.status, 0);
        EXPECT_EQ(traced.printed, expected.printed) << prefix;
        EXPECT_EQ(traced.printed.empty(), prefix.empty());
    }
}

// A small screen and then many ticks, one a command; counts how many commands were asked of it.
class ManyTicks : public TCommandSource {
public:
    long given = 0;
    bool Next(ScriptCommand& command, std::string&) override {
        if (given == 20000) return false;
        command.kind = given++ == 0 ? ScriptCommand::Screen : ScriptCommand::Tick;
        command.a = given == 1 ? 16 : 1;
        command.b = 16;
        return true;
    }
};

// A stream that takes `room` bytes and then reports a full disk.
std::FILE* fullAfter(size_t& room) {
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char*, size_t size) -> ssize_t {
        size_t& left = *static_cast<size_t*>(cookie);
        if (size > left) {
            errno = ENOSPC;
            return -1;
        }
        left -= size;
        return static_cast<ssize_t>(size);
    };
    return fopencookie(&room, "w", io);
}

// The first failed write ends the run: the rest of the script is not asked for, the cause is
// reported, not a success, and the PNG is not written either.
TEST(Replay, AFailedWriteEndsTheRunWithItsCause) {
    for (size_t room : {size_t(0), size_t(5000)}) {
        resetProgramStartValues();
        ManyTicks many;
        size_t left = room;
        std::FILE* out = fullAfter(left);
        std::setvbuf(out, nullptr, _IOFBF, 1024);
        ReplayOptions options;
        options.trace = true;
        options.pngPath = ::testing::TempDir() + "qv-full.png";
        std::remove(options.pngPath.c_str());
        std::string error;
        EXPECT_EQ(RunReplay(many, options, out, error), 3);
        std::fclose(out);
        EXPECT_EQ(error, "cannot write the output: No space left on device");
        EXPECT_LT(many.given, 1000);
        EXPECT_NE(access(options.pngPath.c_str(), F_OK), 0);
    }
    // The axes come only after the script: the failure shows in the last flush.
    resetProgramStartValues();
    size_t none = 0;
    std::FILE* out = fullAfter(none);
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript("screen 16 16\ntick\n", script, error));
    TScriptReader reader(TextReads("screen 16 16\ntick\n", 64));
    ReplayOptions axes;
    axes.axes = true;
    EXPECT_EQ(RunReplay(reader, axes, out, error), 3);
    std::fclose(out);
    EXPECT_EQ(error, "cannot write the output: No space left on device");
}

TEST(Replay, TraceListsEachFramesCallsAfterTheClear) {
    ReplayOptions options;
    options.trace = true;
    const ReplayOutput run = RunReplayInMemory("tick 2\nkey 27\ntick 3\n", options);
    EXPECT_EQ(run.status, 0);
    const std::string& trace = run.printed;
    EXPECT_EQ(trace.rfind("frame 1\npen 00FFFFFF\npolybezier 512 -256 512 98 512 670 512 1024\n", 0), 0u);
    EXPECT_NE(trace.find("ellipse 412 284 612 484\n"), std::string::npos);
    EXPECT_NE(trace.find("frame 2\npen 00FFFFFF\n"), std::string::npos);
    // Esc closed the form: the later ticks draw nothing.
    EXPECT_EQ(trace.find("frame 3"), std::string::npos);
    // Every frame: 5 pens and 44 circles.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2 * (1 + 5 + 44));
}

} // namespace
