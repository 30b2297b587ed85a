// The two programs' command lines by the GNU conventions: --help and --version answer with status
// 0 wherever they stand among the options, the first option not known is a usage error with status 2
// that names it and points at --help, and words that are not options are extra operands. The
// version is the one stated in the project's CMakeLists.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReplayCommandLine.h"
#include "app/CommandLine.h"

namespace {

struct Case {
    std::vector<const char*> words; // after the program's name
    TCommandLine::TAction action;
    const char* starts; // what the answer's text begins with
};

TCommandLine Read(bool replay, const std::vector<const char*>& words, ReplayOptions& options) {
    std::vector<const char*> argv = {replay ? "quorvelantis-replay" : "quorvelantis"};
    argv.insert(argv.end(), words.begin(), words.end());
    return replay ? ReadReplayCommandLine(static_cast<int>(argv.size()), argv.data(), options)
                  : ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string Words(const std::vector<const char*>& words) {
    std::string s;
    for (const char* w : words) s += std::string(" ") + w;
    return s;
}

TEST(CommandLine, BothProgramsAnswerByTheGnuConventions) {
    for (const bool replay : {false, true}) {
        const std::string name = replay ? "quorvelantis-replay" : "quorvelantis";
        const std::string version = name + " " QV_PROJECT_VERSION "\n";
        const std::string unknown = name + ": unrecognized option '--bogus'\nTry '" + name + " --help' for more information.\n";
        const Case cases[] = {
            {{}, TCommandLine::Run, ""},
            {{"--help"}, TCommandLine::Help, "Usage: "},
            {{"--version"}, TCommandLine::Version, ""},
            {{"--bogus"}, TCommandLine::UsageError, ""},
            {{"--bogus", "--help"}, TCommandLine::UsageError, ""},
            {{"stray", "--help"}, TCommandLine::Help, "Usage: "},
            {{"--version", "--bogus"}, TCommandLine::Version, ""},
            {{"-h"}, TCommandLine::UsageError, ""},
            {{"stray"}, TCommandLine::UsageError, ""},
            {{"--", "--help"}, TCommandLine::UsageError, ""},
            {{"-"}, TCommandLine::UsageError, ""},
            {{"--HELP"}, TCommandLine::UsageError, ""},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(name + Words(c.words));
            ReplayOptions options;
            const TCommandLine line = Read(replay, c.words, options);
            EXPECT_EQ(line.action, c.action);
            EXPECT_EQ(line.Status(), c.action == TCommandLine::UsageError ? 2 : 0);
            switch (c.action) {
            case TCommandLine::Run: EXPECT_EQ(line.text, ""); break;
            case TCommandLine::Help:
                EXPECT_EQ(line.text.rfind("Usage: " + name + " [OPTION]", 0), 0u) << line.text;
                EXPECT_NE(line.text.find("--version  "), std::string::npos) << line.text;
                break;
            case TCommandLine::Version: EXPECT_EQ(line.text.substr(0, version.size()), version); break;
            case TCommandLine::UsageError:
                EXPECT_EQ(line.text.rfind(name + ": ", 0), 0u) << line.text;
                EXPECT_NE(line.text.find("\nTry '" + name + " --help' for more information.\n"), std::string::npos) << line.text;
                break;
            }
        }
        ReplayOptions options;
        EXPECT_EQ(Read(replay, {"--bogus"}, options).text, unknown);
        EXPECT_EQ(Read(replay, {"a", "b"}, options).text,
                  name + ": extra operand 'a'\nTry '" + name + " --help' for more information.\n");
        // A word is shown as it was given, but for bytes that would act on a terminal.
        const std::string shown = name + ": unrecognized option '--\\x1B]2;x\\x07\\xC3\\xA9'\n";
        EXPECT_EQ(Read(replay, {"--\x1b]2;x\x07\xc3\xa9"}, options).text.substr(0, shown.size()), shown);
    }
}

TEST(CommandLine, TheReplayToolsOptionsFillItsOptions) {
    struct Options {
        std::vector<const char*> words;
        bool trace, axes;
        const char* png;
    } cases[] = {
        {{"--trace"}, true, false, ""},
        {{"--axes", "--trace"}, true, true, ""},
        {{"--png", "f.png"}, false, false, "f.png"},
        {{"--png=f.png", "--axes"}, false, true, "f.png"},
        {{"--png", "--trace"}, false, false, "--trace"}, // the word after --png is its file, whatever it looks like
        {{"--png", "-"}, false, false, "-"},
    };
    for (const Options& c : cases) {
        SCOPED_TRACE(Words(c.words));
        ReplayOptions options;
        EXPECT_EQ(Read(true, c.words, options).action, TCommandLine::Run);
        EXPECT_EQ(options.trace, c.trace);
        EXPECT_EQ(options.axes, c.axes);
        EXPECT_EQ(options.pngPath, c.png);
    }
    ReplayOptions options;
    EXPECT_EQ(Read(true, {"--trace", "--png"}, options).text,
              "quorvelantis-replay: option '--png' requires an argument\n"
              "Try 'quorvelantis-replay --help' for more information.\n");
}

} // namespace
