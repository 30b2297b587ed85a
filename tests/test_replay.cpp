// The replay tool's script reader and its trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include "Replay.h"
#include "Script.h"
#include "TestSupport.h"

namespace {

// One text covers a whole-line comment, a blank line, leading spaces and a trailing comment, none
// of which may add a command or upset the ones around it.
TEST(Script, ReadsCommandsCommentsAndDefaults) {
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript("# a comment\n\n  screen 800 600  # trailing comment\nmove -5 7\ndrag 3 4\nkey 27\ntick\ntick 9\n",
                            script, error))
        << error;
    EXPECT_EQ(script.screenWidth, 800);
    EXPECT_EQ(script.screenHeight, 600);
    // The screen line only sets the two size fields, so move, drag, key and the two ticks make
    // five.
    ASSERT_EQ(script.commands.size(), 5u);
    EXPECT_EQ(script.commands[0].kind, ScriptCommand::Move);
    EXPECT_EQ(script.commands[0].a, -5);
    EXPECT_EQ(script.commands[1].kind, ScriptCommand::Drag);
    EXPECT_EQ(script.commands[2].a, 27);
    // A bare tick counts as one.
    EXPECT_EQ(script.commands[3].a, 1);
    EXPECT_EQ(script.commands[4].a, 9);

    // The same Script is parsed into again: the 800 x 600 left from the first text must give way
    // to the default size.
    ASSERT_TRUE(ParseScript("tick 2", script, error)); // no final newline
    EXPECT_EQ(script.screenWidth, 1024);
    EXPECT_EQ(script.screenHeight, 768);
}

TEST(Script, RejectsEveryMalformedLineWithItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The numeric cases sit just past the limits: 2147483648 and -2147483649 are one beyond either
    // end of a 32-bit int, 65536 one beyond the largest key code.
    const Case cases[] = {
        {"jump 1 2\n", "line 1: unknown command 'jump'"},
        {"tick\nmove 1\n", "line 2: 'move' takes X and Y"},
        {"move 1 2 3\n", "line 1: 'move' takes X and Y"},
        {"drag x 2\n", "line 1: 'drag' needs two whole numbers within the int range"},
        {"move 1.5 2\n", "line 1: 'move' needs two whole numbers within the int range"},
        {"move 2147483648 0\n", "line 1: 'move' needs two whole numbers within the int range"},
        {"move -2147483649 0\n", "line 1: 'move' needs two whole numbers within the int range"},
        {"key\n", "line 1: 'key' takes one key code"},
        {"key 65536\n", "line 1: 'key' needs a key code from 0 to 65535"},
        {"key -1\n", "line 1: 'key' needs a key code from 0 to 65535"},
        {"tick 1 2\n", "line 1: 'tick' takes at most one count"},
        {"tick -3\n", "line 1: 'tick' needs a count from 0 to 2147483647"},
        {"tick 12abc\n", "line 1: 'tick' needs a count from 0 to 2147483647"},
        {"\n# c\ntick\nscreen 800 600\n", "line 4: 'screen' must come before any other command"},
        {"screen 0 600\n", "line 1: 'screen' needs two positive whole numbers"},
        {"screen 800 -600\n", "line 1: 'screen' needs two positive whole numbers"},
        {"screen 800\n", "line 1: 'screen' takes a width and a height"},
        {"screen 100000 100\n", "line 1: 'screen' is limited to 16384 x 16384"},
        {"screen 800 600\nscreen 800 600\n", "line 2: 'screen' must come before any other command"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that no command or message from the case before can affect the
        // result.
        Script script;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(Replay, TraceListsEachFramesCallsAfterTheClear) {
    resetProgramStartValues();
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript("tick 2\nkey 27\ntick 3\n", script, error));
    ReplayOptions options;
    options.trace = true;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    EXPECT_EQ(RunReplay(script, options, out), 0);
    // Closing the stream flushes it and brings buffer and size up to date, so it must come before
    // they are read. The buffer is then ours to free.
    std::fclose(out);
    const std::string trace(buffer, size);
    std::free(buffer);
    // Searching backwards from position 0 can match only at the very start. The curve runs down
    // the middle of the default 1024 x 768 screen, its ends 640 above and below the centre: 384 -
    // 640 = -256 and 384 + 640 = 1024.
    EXPECT_EQ(trace.rfind("frame 1\npen 00FFFFFF\npolybezier 512 -256 512 98 512 670 512 1024\n", 0), 0u);
    // A circle of radius 100 about the centre (512, 384), given as its bounding box.
    EXPECT_NE(trace.find("ellipse 412 284 612 484\n"), std::string::npos);
    EXPECT_NE(trace.find("frame 2\npen 00FFFFFF\n"), std::string::npos);
    // Esc closed the form: the later ticks draw nothing.
    EXPECT_EQ(trace.find("frame 3"), std::string::npos);
    // Every frame: 5 pens and 44 circles.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2 * (1 + 5 + 44));
}

} // namespace
