#include "ReplayCommandLine.h"

#include <cstring>

namespace {

const char kProgram[] = "quorvelantis-replay";

const char kHelp[] =
    "Usage: quorvelantis-replay [OPTION]... < SCRIPT\n"
    "Runs the Quorvelantis animation without a window, driven by the script on\n"
    "standard input, one command a line: screen W H, move X Y, drag X Y, key CODE,\n"
    "tick [N].\n"
    "\n"
    "      --trace     print every frame's drawing calls on standard output\n"
    "      --axes      print every circle's axis as float bits after the script\n"
    "      --png FILE  write the last frame to FILE as a PNG picture\n"
    "      --help      display this help and exit\n"
    "      --version   output version information and exit\n"
    "\n"
    "Exit status: 0 when the script ran to its end or Esc ended it; 2 for a usage\n"
    "error or a line of the script that cannot be read; 3 when an output cannot be\n"
    "written.\n";

TCommandLine Error(const std::string& cause) { return {TCommandLine::UsageError, UsageErrorText(kProgram, cause)}; }

} // namespace

// As getopt_long reads them: in order, the first word it cannot take ending the reading there;
// --png takes its file as the next word or after '='.
TCommandLine ReadReplayCommandLine(int argc, const char* const* argv, ReplayOptions& options) {
    TCommandLine operand;
    bool reading = true;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (!reading || word[0] != '-' || word[1] == '\0') {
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
            options.pngPath = argv[++i];
        } else if (std::strncmp(word, "--png=", 6) == 0) {
            options.pngPath = word + 6;
        } else {
            return Error("unrecognized option " + Quoted(word));
        }
    }
    return operand;
}
