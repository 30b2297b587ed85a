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

// On X11 the animation is also an xscreensaver display mode: a window given by -window-id (one dash
// or two), else XSCREENSAVER_WINDOW's, else the root window with -root. Elsewhere (the Windows
// program) these are no options.
TEST(CommandLine, OnX11TheAnimationTakesXscreensaversOptions) {
    struct SaverCase {
        std::vector<const char*> words;
        const char* variable; // XSCREENSAVER_WINDOW, or null when unset
        TSaverWindow::TKind kind;
        unsigned long id;
        const char* error; // the usage error's cause, or null
    } cases[] = {
        {{}, nullptr, TSaverWindow::None, 0, nullptr},
        {{}, "", TSaverWindow::None, 0, nullptr},
        {{"-root"}, nullptr, TSaverWindow::Root, 0, nullptr},
        {{"--root"}, nullptr, TSaverWindow::Root, 0, nullptr},
        {{"-window-id", "0x2a"}, nullptr, TSaverWindow::Id, 42, nullptr},
        {{"--window-id", "42", "--root"}, nullptr, TSaverWindow::Id, 42, nullptr},
        {{"--window-id=0X1f"}, nullptr, TSaverWindow::Id, 31, nullptr},
        {{}, "0x400007", TSaverWindow::Id, 0x400007, nullptr},
        {{"--root"}, "0x400007", TSaverWindow::Id, 0x400007, nullptr},
        {{"-window-id", "5"}, "0x400007", TSaverWindow::Id, 5, nullptr},
        {{"-window-id"}, nullptr, TSaverWindow::None, 0, "option '-window-id' requires an argument"},
        {{"--window-id", "abc"}, nullptr, TSaverWindow::None, 0, "invalid window id 'abc'"},
        {{"--window-id", "0"}, nullptr, TSaverWindow::None, 0, "invalid window id '0'"},
        {{"--window-id", "0x"}, nullptr, TSaverWindow::None, 0, "invalid window id '0x'"},
        {{"--window-id", "-5"}, nullptr, TSaverWindow::None, 0, "invalid window id '-5'"},
        {{"--window-id", "0x20000000"}, nullptr, TSaverWindow::None, 0, "invalid window id '0x20000000'"},
        {{"--window-id=12x"}, nullptr, TSaverWindow::None, 0, "invalid window id '12x'"},
        {{}, "garbage", TSaverWindow::None, 0, "XSCREENSAVER_WINDOW is not a window id: 'garbage'"},
        {{"-roo"}, nullptr, TSaverWindow::None, 0, "unrecognized option '-roo'"},
    };
    for (const SaverCase& c : cases) {
        SCOPED_TRACE(Words(c.words) + " XSCREENSAVER_WINDOW=" + (c.variable ? c.variable : "(unset)"));
        std::vector<const char*> argv = {"quorvelantis"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const TCommandLine line = ReadX11CommandLine(static_cast<int>(argv.size()), argv.data(), c.variable);
        if (c.error) {
            EXPECT_EQ(line.action, TCommandLine::UsageError);
            EXPECT_EQ(line.text, std::string("quorvelantis: ") + c.error + "\nTry 'quorvelantis --help' for more information.\n");
            continue;
        }
        EXPECT_EQ(line.action, TCommandLine::Run) << line.text;
        EXPECT_EQ(line.saver.kind, c.kind);
        EXPECT_EQ(line.saver.id, c.id);
    }
    const char* help[] = {"quorvelantis", "--help"};
    EXPECT_NE(ReadX11CommandLine(2, help, nullptr).text.find("--window-id ID"), std::string::npos);
    EXPECT_EQ(ReadCommandLine(2, help).text.find("--window-id"), std::string::npos);
    const char* root[] = {"quorvelantis", "--root"};
    EXPECT_EQ(ReadCommandLine(2, root).action, TCommandLine::UsageError);
}

// --saver-script FRAMES [W H]: a whole number of frames, and a screen of 1 to 16384 pixels each way
// or none (the default 1024 x 768); it runs no script, so it takes no option that writes a run's
// output.
TEST(CommandLine, TheSaverScriptTakesItsFramesAndAScreen) {
    struct SaverScriptCase {
        std::vector<const char*> words;
        long long frames;
        int width, height;
        const char* error;
    } cases[] = {
        {{"--saver-script", "3600"}, 3600, 1024, 768, nullptr},
        {{"--saver-script", "0", "320", "200"}, 0, 320, 200, nullptr},
        {{"--saver-script", "9223372036854775807", "16384", "1"}, 9223372036854775807LL, 16384, 1, nullptr},
        {{"--saver-script"}, -1, 0, 0, "option '--saver-script' needs a whole number of frames"},
        {{"--saver-script", "-1"}, -1, 0, 0, "option '--saver-script' needs a whole number of frames"},
        {{"--saver-script", "9223372036854775808"}, -1, 0, 0, "option '--saver-script' needs a whole number of frames"},
        {{"--saver-script", "1e3"}, -1, 0, 0, "option '--saver-script' needs a whole number of frames"},
        {{"--saver-script", "10", "320"}, -1, 0, 0, "option '--saver-script' takes a screen of 1 to 16384 pixels each way"},
        {{"--saver-script", "10", "0", "200"}, -1, 0, 0, "option '--saver-script' takes a screen of 1 to 16384 pixels each way"},
        {{"--saver-script", "10", "320", "16385"}, -1, 0, 0, "option '--saver-script' takes a screen of 1 to 16384 pixels each way"},
        {{"--saver-script", "10", "--trace"}, -1, 0, 0, "option '--saver-script' runs no script: no --trace, --axes or --png with it"},
        {{"--png", "f.png", "--saver-script", "10"}, -1, 0, 0, "option '--saver-script' runs no script: no --trace, --axes or --png with it"},
    };
    for (const SaverScriptCase& c : cases) {
        SCOPED_TRACE(Words(c.words));
        ReplayOptions options;
        const TCommandLine line = Read(true, c.words, options);
        if (c.error) {
            EXPECT_EQ(line.text, std::string("quorvelantis-replay: ") + c.error +
                                     "\nTry 'quorvelantis-replay --help' for more information.\n");
            continue;
        }
        EXPECT_EQ(line.action, TCommandLine::Run) << line.text;
        EXPECT_EQ(options.saverFrames, c.frames);
        EXPECT_EQ(options.saverWidth, c.width);
        EXPECT_EQ(options.saverHeight, c.height);
    }
}

} // namespace
