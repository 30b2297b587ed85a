// The replay tool's script reader: commands, comments and defaults, every malformed line, reads
// split anywhere, failures, and the words quoted in messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "RandomInput.h"
#include "ReplayInMemory.h"
#include "ScriptRunner.h"
#include "Script.h"
#include "ScriptText.h"

namespace {

TEST(Script, ReadsCommandsCommentsAndDefaults) {
    Script script;
    std::string error;
    ASSERT_TRUE(ParseScript("# a comment\n\n  screen 800 600  # trailing comment\nmove -5 7\ndrag 3 4\nkey 27\ntick\ntick 9\n"
                            "display 640 480\n",
                            script, error))
        << error;
    EXPECT_EQ(script.screenWidth, 800);
    EXPECT_EQ(script.screenHeight, 600);
    ASSERT_EQ(script.commands.size(), 6u);
    EXPECT_EQ(script.commands[0].kind, ScriptCommand::Move);
    EXPECT_EQ(script.commands[0].a, -5);
    EXPECT_EQ(script.commands[1].kind, ScriptCommand::Drag);
    EXPECT_EQ(script.commands[2].a, 27);
    EXPECT_EQ(script.commands[3].a, 1);
    EXPECT_EQ(script.commands[4].a, 9);
    // A change of the screen's size, unlike the start size, may come anywhere.
    EXPECT_EQ(ScriptLine(script.commands[5]), "display 640 480");

    ASSERT_TRUE(ParseScript("tick 2", script, error)); // no final newline
    EXPECT_EQ(script.screenWidth, 1024);
    EXPECT_EQ(script.screenHeight, 768);
}

// Every kind of malformed line: read whole, the script is refused with the line's number and why;
// run as the tool runs it (read as it goes), it stops there with status 2 and the same line, having
// traced exactly the frames of the lines before it.
TEST(Script, RejectsEveryMalformedLineWithItsNumber) {
    struct Case {
        std::string text;
        const char* error;
    };
    const std::string tooLong = std::string(maxScriptLineBytes + 1, ' ');
    const Case cases[] = {
        // Unknown commands; the words are case-sensitive.
        {"jump 1 2\n", "line 1: unknown command 'jump'"},
        {"tick\n\nMOVE 1 2\n", "line 3: unknown command 'MOVE'"},
        {"tick\nbogus", "line 2: unknown command 'bogus'"},
        // Missing and extra fields.
        {"tick\nmove 1\n", "line 2: 'move' takes X and Y"},
        {"drag\n", "line 1: 'drag' takes X and Y"},
        {"move 1 2 3\n", "line 1: 'move' takes X and Y"},
        {"key\n", "line 1: 'key' takes one key code"},
        {"key 27 1\n", "line 1: 'key' takes one key code"},
        {"tick 1 2\n", "line 1: 'tick' takes at most one count"},
        {"screen 800\n", "line 1: 'screen' takes a width and a height"},
        {"screen 64 48 1\n", "line 1: 'screen' takes a width and a height"},
        // Not whole decimal numbers.
        {"drag x 2\n", "line 1: 'drag' needs two whole numbers within the int range"},
        {"move 1.5 2\n", "line 1: 'move' needs two whole numbers within the int range"},
        {"drag 1 2.5\n", "line 1: 'drag' needs two whole numbers within the int range"},
        {"move - 1\n", "line 1: 'move' needs two whole numbers within the int range"},
        {"key esc\n", "line 1: 'key' needs a key code from 0 to 65535"},
        {"tick 12abc\n", "line 1: 'tick' needs a count from 0 to 2147483647"},
        {"tick 1e3\n", "line 1: 'tick' needs a count from 0 to 2147483647"},
        {"screen 0x40 48\n", "line 1: 'screen' needs two positive whole numbers"},
        // A CRLF line is read as its words; the '\r' shows nowhere in the message.
        {"tick\r\ntick 12abc\r\n", "line 2: 'tick' needs a count from 0 to 2147483647"},
        // Out of range.
        {"move 2147483648 0\n", "line 1: 'move' needs two whole numbers within the int range"},
        {"move -2147483649 0\n", "line 1: 'move' needs two whole numbers within the int range"},
        {"drag 0 -2147483649\n", "line 1: 'drag' needs two whole numbers within the int range"},
        {"key 65536\n", "line 1: 'key' needs a key code from 0 to 65535"},
        {"key -1\n", "line 1: 'key' needs a key code from 0 to 65535"},
        {"key 99999999999999999999\n", "line 1: 'key' needs a key code from 0 to 65535"},
        {"tick -3\n", "line 1: 'tick' needs a count from 0 to 2147483647"},
        {"tick 2147483648\n", "line 1: 'tick' needs a count from 0 to 2147483647"},
        // Screens: first or not at all, with an area, within the limit.
        {"\n# c\ntick\nscreen 800 600\n", "line 4: 'screen' must come before any other command"},
        {"screen 800 600\nscreen 800 600\n", "line 2: 'screen' must come before any other command"},
        {"screen 0 600\n", "line 1: 'screen' needs two positive whole numbers"},
        {"screen 64 0\n", "line 1: 'screen' needs two positive whole numbers"},
        {"screen -64 48\n", "line 1: 'screen' needs two positive whole numbers"},
        {"screen 800 -600\n", "line 1: 'screen' needs two positive whole numbers"},
        {"screen 2147483648 600\n", "line 1: 'screen' needs two positive whole numbers"},
        {"screen 100000 100\n", "line 1: 'screen' is limited to 16384 x 16384"},
        {"display 800\n", "line 1: 'display' takes a width and a height"},
        {"tick\ndisplay 0 600\n", "line 2: 'display' needs two positive whole numbers"},
        {"display 640 16385\n", "line 1: 'display' is limited to 16384 x 16384"},
        // Over 4096 bytes, a comment too.
        {"tick\n\n# c\n" + tooLong + "\n", "line 4: longer than 4096 bytes"},
        {"tick\n# " + tooLong + "\n", "line 2: longer than 4096 bytes"},
    };
    ReplayOptions trace;
    trace.trace = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(QuoteWord(c.text));
        Script script;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, script, error));
        EXPECT_EQ(error, c.error);

        // The lines before the bad one: as many as the error's line number less one.
        const long badLine = std::stol(std::string(c.error).substr(5));
        std::size_t end = 0;
        for (long line = 1; line < badLine; ++line) end = c.text.find('\n', end) + 1;
        TScriptReader before(TextReads(c.text.substr(0, end)));
        const ReplayOutput expected = RunReplayInMemory(before, trace);
        ASSERT_EQ(expected.status, 0) << expected.error;

        ReplayOptions all = trace;
        all.axes = true;
        TScriptReader bad(TextReads(c.text, 3));
        const ReplayOutput run = RunReplayInMemory(bad, all);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.error, c.error);
        EXPECT_EQ(run.printed, expected.printed);
    }
}

// Random steps written as script lines read back as the same commands, and a seed gives the same
// steps every time.
TEST(Script, RandomStepsAreScriptLinesThatReadBackTheSame) {
    for (const unsigned seed : {1u, 2u}) {
        TRandomInput input(seed, 97, 61), again(seed, 97, 61);
        std::vector<ScriptCommand> steps;
        std::string text = "screen 97 61\n";
        for (int i = 0; i < 2000; ++i) {
            steps.push_back(input.Next());
            text += ScriptLine(steps.back()) + "\n";
            ASSERT_EQ(again.NextLine(), ScriptLine(steps.back()));
        }
        Script script;
        std::string error;
        ASSERT_TRUE(ParseScript(text, script, error)) << error;
        EXPECT_EQ(script.screenWidth, 97);
        ASSERT_EQ(script.commands.size(), steps.size());
        int kinds[5] = {};
        for (size_t i = 0; i < steps.size(); ++i) {
            const ScriptCommand& c = script.commands[i];
            EXPECT_EQ(ScriptLine(c), ScriptLine(steps[i]));
            EXPECT_EQ(c.kind, steps[i].kind);
            ++kinds[c.kind];
        }
        // Moves, drags, keys and ticks all come.
        for (int kind = ScriptCommand::Move; kind <= ScriptCommand::Tick; ++kind) EXPECT_GT(kinds[kind], 100) << kind;
    }
}

// A line may hold 4096 bytes before its '\n' (a '\r' counts), wherever the reads happen to split it.
TEST(Script, ReadsTheSameHoweverTheBytesArrive) {
    const std::string longest = "tick" + std::string(maxScriptLineBytes - 4, ' ');
    const std::string scripts[] = {
        "# c\r\nscreen 64 48\r\n\n  move -5 7 # m\ndrag 3 4\nkey 27\ntick\ntick 9",
        "tick\n" + longest + "\n" + longest,
        "tick\n" + longest + "\r\ntick\n",         // one byte too many
        "move 1 2\n" + longest + " \n",              // likewise
        "tick\ntick 2\nmove 1\ntick\n",             // a bad line after good ones
        "tick\n" + std::string(3 * maxScriptLineBytes, '1') + "\ntick\n",
    };
    const char* const expected[] = {"0 64 48\n1 -5 7\n2 3 4\n3 27 0\n4 1 0\n4 9 0\nerror: ",
                                    "4 1 0\n4 1 0\n4 1 0\nerror: ",
                                    "4 1 0\nerror: line 2: longer than 4096 bytes",
                                    "1 1 2\nerror: line 2: longer than 4096 bytes",
                                    "4 1 0\n4 2 0\nerror: line 3: 'move' takes X and Y",
                                    "4 1 0\nerror: line 2: longer than 4096 bytes"};
    for (size_t i = 0; i < std::size(scripts); ++i) {
        for (size_t most : {size_t(1), size_t(2), size_t(7), maxScriptLineBytes - 1, maxScriptLineBytes,
                            maxScriptLineBytes + 1, size_t(1) << 20}) {
            TScriptReader reader(TextReads(scripts[i], most));
            EXPECT_EQ(ReadAll(reader), expected[i]) << "script " << i << ", reads of at most " << most;
        }
    }
}

// The rest of an over-long line is never taken in: it stops within a read of the limit.
TEST(Script, AnOverLongLineIsNotReadWhole) {
    const long lineBytes = 100L << 20;
    long given = 0;
    TScriptReader reader([&](char* buffer, size_t size) -> long {
        const long n = std::min(static_cast<long>(size), lineBytes - given);
        std::memset(buffer, 'x', static_cast<size_t>(n));
        given += n;
        return n;
    });
    EXPECT_EQ(ReadAll(reader), "error: line 1: longer than 4096 bytes");
    EXPECT_LE(given, 2L << 16);
}

// A script whose bytes cannot be had is an error naming the cause, never an early end.
TEST(Script, AReadFailureIsAnErrorWithItsCause) {
    int reads = 0;
    TScriptReader failing([&](char* buffer, size_t size) -> long {
        if (reads++ == 0) {
            const std::string text = "tick\nmove 1 2\nkey";
            std::memcpy(buffer, text.data(), std::min(size, text.size()));
            return static_cast<long>(std::min(size, text.size()));
        }
        errno = EIO;
        return -1;
    });
    ScriptCommand c;
    std::string error;
    EXPECT_EQ(ReadAll(failing), "4 1 0\n1 1 2\nerror: cannot read the script: Input/output error");
    EXPECT_FALSE(failing.Next(c, error)); // and it stays failed
    EXPECT_EQ(error, "cannot read the script: Input/output error");

    const int directory = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    TScriptReader fromDirectory(ReadFromFd(directory));
    EXPECT_EQ(ReadAll(fromDirectory), "error: cannot read the script: Is a directory");
    close(directory);
    TScriptReader fromClosed(ReadFromFd(directory));
    EXPECT_EQ(ReadAll(fromClosed), "error: cannot read the script: Bad file descriptor");
}

TEST(Script, MessagesShowWordsShortAndEscaped) {
    const std::string thirtyTwo(32, 'w');
    const std::pair<std::string, std::string> cases[] = {
        {"jump", "jump"},
        {std::string("ti\0ck", 5), "ti\\x00ck"},
        {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"a\\x41\x7f\xc3\xa9", "a\\x5Cx41\\x7F\\xC3\\xA9"},
        {thirtyTwo, thirtyTwo},
        {thirtyTwo + "w", thirtyTwo + "..."},
        {std::string(31, 'w') + "\x01" + "tail", std::string(31, 'w') + "\\x01..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteWord(c.first), c.second);
        Script script;
        std::string error;
        EXPECT_FALSE(ParseScript("tick\n" + c.first + " 1 2\n", script, error));
        EXPECT_EQ(error, "line 2: unknown command '" + c.second + "'");
    }
}

} // namespace
