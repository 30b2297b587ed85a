/*
 * Turns argv into one TCommandLine, an action paired with the text that answers it, and writes
 * that text out. ReadCommandLine prints nothing, so a caller with its own way of showing text can
 * use its result without AnswerCommandLine. Run carries no text and lets the caller go on to the
 * program itself.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kProgram[] = "quorvelantis";

const char kHelp[] =
    "Usage: quorvelantis [OPTION]\n"
    "Shows the great circles of the cube's and the icosahedron's symmetries in\n"
    "stereographic projection, turning, over the whole primary monitor.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "The pointer away from the centre turns the sphere, a drag with the left button\n"
    "sets the zoom, the keys 1 to 5 show or hide a family of circles, Esc quits.\n";

} // namespace

std::string VersionText(const std::string& program) {
    return program + " " QV_VERSION "\n"
           "Copyright (c) 2026 The Quorvelantis developers\n"
           "MIT License: you may use, copy, change and pass it on under its conditions.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UsageErrorText(const std::string& program, const std::string& cause) {
    return program + ": " + cause + "\nTry '" + program + " --help' for more information.\n";
}

std::string Quoted(const std::string& word) {
    std::string out = "'";
    for (unsigned char c : word) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two hex digits and the closing zero; a newline, byte
            // 10, becomes \x0A. Reading the word as unsigned char keeps bytes from 0x80 up to two
            // digits.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out + "'";
}

int AnswerCommandLine(const TCommandLine& line, const std::string& program) {
    if (line.action == TCommandLine::UsageError) {
        std::fputs(line.text.c_str(), stderr);
        return line.Status();
    }
    // Help sent to a full disk or a closed pipe is not a success: the flush is where that shows.
    if (std::fputs(line.text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        // A failed fputs skips the flush, so errno still belongs to the call that failed.
        std::fprintf(stderr, "%s: write error: %s\n", program.c_str(), std::strerror(errno));
        return 1;
    }
    return line.Status();
}

// As getopt reads them: options in order, the first one not known ending the reading there; words
// that are not options wait until every option was read, so that --help anywhere still answers.
TCommandLine ReadCommandLine(int argc, const char* const* argv) {
    TCommandLine line;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (options && std::strcmp(word, "--help") == 0) {
            return {TCommandLine::Help, kHelp};
        } else if (options && std::strcmp(word, "--version") == 0) {
            return {TCommandLine::Version, VersionText(kProgram)};
        } else if (options && std::strcmp(word, "--") == 0) {
            // Later words are operands even when they begin with a dash: after --, --help is an
            // extra operand.
            options = false;
        } else if (options && word[0] == '-' && word[1] != '\0') {
            return {TCommandLine::UsageError, UsageErrorText(kProgram, "unrecognized option " + Quoted(word))};
        } else if (line.action == TCommandLine::Run) {
            // Kept rather than returned, so that a later option can still replace it: "a --help"
            // gives the help, while "a b" reports 'a', since only the first operand finds the
            // action still Run.
            line = {TCommandLine::UsageError, UsageErrorText(kProgram, "extra operand " + Quoted(word))};
        }
    }
    return line;
}
