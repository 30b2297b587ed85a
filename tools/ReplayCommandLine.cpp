/*
 * Reads the replay tool's arguments into its options and returns an action with any text to show
 * for it. Words are taken from left to right; help, version and a faulty option return at once,
 * while an extra operand is only remembered and reported at the end. The clash between a saver
 * script and the output options is checked last, so their order on the line does not matter.
 */
#include "ReplayCommandLine.h"

#include <climits>
#include <cstring>

namespace {

const char kProgram[] = "quorvelantis-replay";

const char kHelp[] =
    "Usage: quorvelantis-replay [OPTION]... < SCRIPT\n"
    "Runs the Quorvelantis animation without a window, driven by the script on\n"
    "standard input, one command a line: screen W H, move X Y, drag X Y, key CODE,\n"
    "tick [N], display W H.\n"
    "\n"
    "      --trace     print every frame's drawing calls on standard output\n"
    "      --axes      print every circle's axis as float bits after the script\n"
    "      --png FILE  write the last frame to FILE as a PNG picture\n"
    "      --saver-script FRAMES [W H]\n"
    "                  print, as such a script, what the screen saver hands the\n"
    "                  program over FRAMES frames on a W x H screen (1024 x 768 if\n"
    "                  not given), and run none\n"
    "      --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "Exit status: 0 when the script ran to its end or Esc ended it; 2 for a usage\n"
    "error or a line of the script that cannot be read; 3 when an output cannot be\n"
    "written.\n";

TCommandLine Error(const std::string& cause) { return {TCommandLine::UsageError, UsageErrorText(kProgram, cause)}; }

// A whole number of decimal digits from low to high.
bool Whole(const char* word, long long low, long long high, long long& value) {
    // A missing word and an empty one are both refused, as are signs and spaces by the digit test
    // below.
    if (!word || !*word) return false;
    value = 0;
    for (const char* c = word; *c; ++c) {
        // Tests the limit before multiplying, so value cannot overflow. With high = 16384, 1638
        // followed by 4 passes, since (16384 - 4) / 10 is 1638; followed by 5 it fails, since
        // 16379 / 10 is 1637. The limit must be at least 9 for this to hold; value is left partly
        // read on failure.
        if (*c < '0' || *c > '9' || value > (high - (*c - '0')) / 10) return false;
        value = value * 10 + (*c - '0');
    }
    return value >= low;
}

} // namespace

// As getopt_long reads them: in order, the first word it cannot take ending the reading there;
// --png takes its file as the next word or after '='.
TCommandLine ReadReplayCommandLine(int argc, const char* const* argv, ReplayOptions& options) {
    // Keeps its initial action until an operand is met; that action must be Run for the tests
    // below to work.
    TCommandLine operand;
    bool reading = true;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // A lone "-" and an empty word count as operands, and so does everything after "--".
        if (!reading || word[0] != '-' || word[1] == '\0') {
            // Only the first operand is named, and reading goes on: "x y" reports x, but "x
            // --help" still shows the help.
            if (operand.action == TCommandLine::Run) operand = Error("extra operand " + Quoted(word));
        } else if (std::strcmp(word, "--") == 0) {
            reading = false;
        } else if (std::strcmp(word, "--help") == 0) {
            return {TCommandLine::Help, kHelp};
        } else if (std::strcmp(word, "--version") == 0) {
            return {TCommandLine::Version, VersionText(kProgram)};
        } else if (std::strcmp(word, "--trace") == 0) {
            options.trace = true;
        } else if (std::strcmp(word, "--axes") == 0) {
            options.axes = true;
        } else if (std::strcmp(word, "--png") == 0) {
            if (i + 1 == argc) return Error("option '--png' requires an argument");
            // The next word is taken whatever it looks like, so "--png --trace" names a file
            // called --trace.
            options.pngPath = argv[++i];
        } else if (std::strncmp(word, "--png=", 6) == 0) {
            options.pngPath = word + 6;
        } else if (std::strcmp(word, "--saver-script") == 0) {
            // Checks that a next word exists before reading it; a count of 0 is accepted.
            if (i + 1 == argc || !Whole(argv[i + 1], 0, LLONG_MAX, options.saverFrames))
                return Error("option '--saver-script' needs a whole number of frames");
            ++i;
            // The screen's size is optional: two more numbers, or none.
            long long w = 0, h = 0;
            // A word starting with a digit is taken as the width, and a height must then follow.
            // In "100 640 480" the count is 100 and the screen 640 x 480; "100 640" is an error.
            // Any other word is left to the main loop.
            if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
                if (i + 2 == argc || !Whole(argv[i + 1], 1, 16384, w) || !Whole(argv[i + 2], 1, 16384, h))
                    return Error("option '--saver-script' takes a screen of 1 to 16384 pixels each way");
                options.saverWidth = static_cast<int>(w);
                options.saverHeight = static_cast<int>(h);
                i += 2;
            }
        } else {
            return Error("unrecognized option " + Quoted(word));
        }
    }
    // A frame count of 0 or more means the option was given, so the caller's options must start
    // with a negative one. An extra operand is reported ahead of this clash.
    if (operand.action == TCommandLine::Run && options.saverFrames >= 0 &&
        (options.trace || options.axes || !options.pngPath.empty()))
        return Error("option '--saver-script' runs no script: no --trace, --axes or --png with it");
    return operand;
}
