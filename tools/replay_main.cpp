// quorvelantis-replay [--trace] [--axes] [--png FILE] < script   (and --help, --version)
// Exit status: the program's own (0), 2 for a usage error or a script that cannot be read, 3 for an
// output that cannot be written.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include "ReplayCommandLine.h"
#include "Script.h"
#include "ScriptRunner.h"

namespace {

// A closed standard descriptor would be handed to the next file opened (the PNG), which would then
// receive the trace. Each closed one is held by /dev/null opened the other way round, so that reading
// the script or writing the output still fails with "Bad file descriptor", as it would have.
void holdClosedStandardDescriptors() {
    // Windows' shells have no way to start a program with a standard descriptor closed.
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY); // the lowest free number: fd itself
#endif
}

// Windows' C runtime reads and writes standard streams in text mode: it would write every '\n' as
// CRLF and take the CR off a script's CRLF line ends. The output must be the same bytes as on Linux,
// and the script must be read as it is.
void useBinaryStandardStreams() {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

} // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    useBinaryStandardStreams();
    ReplayOptions options;
    const TCommandLine line = ReadReplayCommandLine(argc, argv, options);
    if (line.action != TCommandLine::Run) return AnswerCommandLine(line, "quorvelantis-replay");
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

    TScriptReader script(ReadFromFd(STDIN_FILENO));
    std::string error;
    int status = RunReplay(script, options, stdout, error);
    // Closing is the last chance for a write to fail (a full disk may only say so now).
    if (std::fclose(stdout) != 0 && error.empty()) {
        error = std::string("cannot write the output: ") + std::strerror(errno);
        status = 3;
    }
    if (!error.empty()) std::fprintf(stderr, "quorvelantis-replay: %s\n", error.c_str());
    return status;
}
