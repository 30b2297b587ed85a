// Runs the program on a real window on Windows; --help and --version answer instead.
#include <windows.h>

#include <cstdlib>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "platform/win32/FailureBox.h"
#include "platform/win32/StandardText.h"
#include "platform/win32/Win32Backend.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const TCommandLine line = ReadCommandLine(__argc, __argv);
    if (line.action != TCommandLine::Run) {
        // A GUI program has no console: the answer goes where a script sent its output or errors,
        // and otherwise into a box, as Windows programs answer /? .
        const bool error = line.action == TCommandLine::UsageError;
        if (!WriteStandardHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, line.text)) {
            if (error)
                ShowFailureBox(nullptr, line.text);
            else
                ShowInformationBox(line.text);
        }
        return line.Status();
    }
    auto backend = MakeWin32Backend();
    return RunProgram(*backend, QuorvelantisMain);
}
