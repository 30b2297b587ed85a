// The command line of the program started as a Windows screen saver, by Windows' conventions: the
// letter in either case after '/' or '-', a handle after a space or a colon; and which names and
// words make it a saver at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScrCommandLine.h"

namespace {

// The rows fix which switches take a handle: /p must have a non-zero decimal one, /c and /a may go
// without, and /s refuses one, so "/s 12" fails on the word '12'. No words at all means Settings.
TEST(ScrCommandLine, ReadsWindowsSaverSwitches) {
    struct Case {
        std::vector<const char*> words;
        TScrCommandLine::TAction action;
        // Stays 0 when no handle is given and in every usage error, even "/p 12 13", whose first
        // handle is well formed.
        std::uintptr_t window;
        // Null skips the text check.
        const char* error; // the message's start, for UsageError
    } cases[] = {
        {{}, TScrCommandLine::Settings, 0, nullptr},
        {{"/s"}, TScrCommandLine::Saver, 0, nullptr},
        {{"/S"}, TScrCommandLine::Saver, 0, nullptr},
        {{"-s"}, TScrCommandLine::Saver, 0, nullptr},
        {{"/p", "1234"}, TScrCommandLine::Preview, 1234, nullptr},
        {{"/P:66242"}, TScrCommandLine::Preview, 66242, nullptr},
        {{"-p", "7"}, TScrCommandLine::Preview, 7, nullptr},
        {{"/c"}, TScrCommandLine::Settings, 0, nullptr},
        {{"/c:5678"}, TScrCommandLine::Settings, 5678, nullptr},
        {{"/C", "5678"}, TScrCommandLine::Settings, 5678, nullptr},
        {{"/a"}, TScrCommandLine::Password, 0, nullptr},
        {{"/a", "99"}, TScrCommandLine::Password, 99, nullptr},
        {{"/x"}, TScrCommandLine::UsageError, 0, "unrecognized argument '/x'"},
        {{"s"}, TScrCommandLine::UsageError, 0, "unrecognized argument 's'"},
        {{"/save"}, TScrCommandLine::UsageError, 0, "unrecognized argument '/save'"},
        {{"/s", "12"}, TScrCommandLine::UsageError, 0, "unrecognized argument '12'"},
        {{"/p"}, TScrCommandLine::UsageError, 0, "/p needs the handle"},
        {{"/p", "0"}, TScrCommandLine::UsageError, 0, "/p needs the handle"},
        {{"/p", "12ab"}, TScrCommandLine::UsageError, 0, "/p needs the handle"},
        {{"/p:"}, TScrCommandLine::UsageError, 0, "/p needs the handle"},
        {{"/p", "12", "13"}, TScrCommandLine::UsageError, 0, "unrecognized argument '13'"},
        {{"/c:x"}, TScrCommandLine::UsageError, 0, "unrecognized argument 'x'"},
    };
    for (const Case& c : cases) {
        // The path fills argv[0], so the row with no words still passes a count of 1. No null
        // pointer follows the last word; the count alone marks the end.
        std::vector<const char*> argv = {"quorvelantis.scr"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        std::string words;
        for (const char* w : c.words) words += std::string(" ") + w;
        SCOPED_TRACE(words);
        const TScrCommandLine line = ReadScrCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.action, c.action) << line.text;
        EXPECT_EQ(line.window, c.window);
        if (c.error) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and the rest of the message may change freely.
            EXPECT_EQ(line.text.rfind(c.error, 0), 0u) << line.text;
        }
    }
}

TEST(ScrCommandLine, OnlyANameEndingInScrIsASaverAndOnlyASaversSwitchesAreIgnoredByTheProgram) {
    for (const char* path : {"C:\\Windows\\System32\\quorvelantis.scr", "quorvelantis.SCR", "x.Scr"})
        EXPECT_TRUE(IsScreenSaverPath(path)) << path;
    // "scr" lacks the dot, and "quorvelantis.scr.exe" has the ending in the wrong place.
    for (const char* path : {"C:\\Program Files\\Quorvelantis\\quorvelantis.exe", "scr", "quorvelantis.scr.exe", "a.sc"})
        EXPECT_FALSE(IsScreenSaverPath(path)) << path;
    // A handle joined by a colon belongs to the switch's own word, so "/c:123" must count as a
    // switch too.
    for (const char* word : {"/s", "/S", "/p", "/c", "/c:123", "/a"}) EXPECT_TRUE(IsScreenSaverSwitch(word)) << word;
    // Narrower than ReadScrCommandLine, which also takes "-s": here only the slash form counts,
    // and the letter must not run on into a longer word such as "/save".
    for (const char* word : {"/?", "/x", "-s", "/save", "--help", "s", "/"}) EXPECT_FALSE(IsScreenSaverSwitch(word)) << word;
}

} // namespace
