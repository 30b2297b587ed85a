// Runs the program on a real window, or as an xscreensaver display mode in another program's;
// --help and --version answer instead.
#include <cstdlib>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "platform/sdl/SdlBackend.h"

int main(int argc, char** argv) {
    const TCommandLine line = ReadX11CommandLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
    if (line.action != TCommandLine::Run) return AnswerCommandLine(line, "quorvelantis");
    TSdlHost host;
    host.saver = line.saver.kind != TSaverWindow::None;
    host.window = line.saver.kind == TSaverWindow::Id ? line.saver.id : 0;
    auto backend = MakeSdlBackend(host);
    return RunProgram(*backend, QuorvelantisMain);
}
