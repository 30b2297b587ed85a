// quorvelantis-replay [--trace] [--axes] [--png FILE] < script
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "Replay.h"
#include "Script.h"

namespace {

// Returns the exit status, so that main can pass it straight on.
int usage() {
    std::fprintf(stderr, "usage: quorvelantis-replay [--trace] [--axes] [--png FILE] < script\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    ReplayOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0) {
            options.trace = true;
        } else if (std::strcmp(argv[i], "--axes") == 0) {
            // A "--png" that comes last has no file name, fails the test below and ends in the
            // usage message.
            options.axes = true;
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            options.pngPath = argv[++i];
        } else {
            return usage();
        }
    }
    // Read and parsed whole before the run, so a bad line anywhere stops the tool before it
    // replays anything.
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    Script script;
    std::string error;
    if (!ParseScript(text, script, error)) {
        std::fprintf(stderr, "quorvelantis-replay: %s\n", error.c_str());
        return 2;
    }
    // Static because stdout still uses the buffer when it is flushed at exit, after main has
    // returned.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return RunReplay(script, options, stdout);
}
