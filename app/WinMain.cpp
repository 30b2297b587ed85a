// Runs the program on a real window on Windows.
#include <windows.h>

#include "app/Unit1.h"
#include "platform/win32/Win32Backend.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    auto backend = MakeWin32Backend();
    return RunProgram(*backend, QuorvelantisMain);
}
