// Runs the program on a real window; --help and --version answer instead.
#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "platform/sdl/SdlBackend.h"

int main(int argc, char** argv) {
    const TCommandLine line = ReadCommandLine(argc, argv);
    if (line.action != TCommandLine::Run) return AnswerCommandLine(line, "quorvelantis");
    auto backend = MakeSdlBackend();
    return RunProgram(*backend, QuorvelantisMain);
}
