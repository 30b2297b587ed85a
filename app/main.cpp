// Runs the program on a real window.
#include "app/Unit1.h"
#include "platform/sdl/SdlBackend.h"

int main() {
    auto backend = MakeSdlBackend();
    return RunProgram(*backend, QuorvelantisMain);
}
