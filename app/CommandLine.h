// The programs' command lines, by the GNU conventions: --help and --version answer on standard
// output and end the program with status 0; anything else it does not take ends it with status 2
// and a usage error on standard error. The animation, started plainly, runs.
#pragma once

#include <string>

// What a command line asks for, and the text that answers it.
struct TCommandLine {
    enum TAction { Run, Help, Version, UsageError };
    TAction action = Run;
    std::string text; // the help, the version or the usage error; empty for Run

    int Status() const { return action == UsageError ? 2 : 0; }
};

// The text of --version: the program's name and the project's version, its copyright and licence.
std::string VersionText(const std::string& program);

// A usage error: the program's name and the cause, then where to read more.
std::string UsageErrorText(const std::string& program, const std::string& cause);

// A word of a command line quoted for a message, its non-printing bytes as \xNN.
std::string Quoted(const std::string& word);

// Prints the answer on standard output, or a usage error on standard error, and returns the status
// to end with: 1, with the cause on standard error, when the answer cannot be written.
int AnswerCommandLine(const TCommandLine& line, const std::string& program);

// The animation's command line. Options are read here and only here, so that new ones join these.
TCommandLine ReadCommandLine(int argc, const char* const* argv);
