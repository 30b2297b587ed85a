// Runs the program on a real window on Windows; --help and --version answer instead. Started under
// a name ending in .scr, it is a screen saver and follows Windows' conventions for one.
#include <windows.h>

#include <cstdlib>

#include "app/CommandLine.h"
#include "app/ScrCommandLine.h"
#include "app/Unit1.h"
#include "platform/win32/FailureBox.h"
#include "platform/win32/StandardText.h"
#include "platform/win32/SystemText.h"
#include "platform/win32/Win32Backend.h"

namespace {

// The program's own path, as Windows started it.
std::string ModulePath() {
    wchar_t path[MAX_PATH * 2] = L"";
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return n > 0 && n < MAX_PATH * 2 ? Narrow(path) : std::string();
}

int ScreenSaverMain() {
    const TScrCommandLine line = ReadScrCommandLine(__argc, __argv);
    const HWND window = reinterpret_cast<HWND>(line.window);
    TWin32Host host;
    switch (line.action) {
    case TScrCommandLine::Settings:
        ShowInformationBox(kScrSettingsText, line.window && IsWindow(window) ? window : nullptr);
        return 0;
    case TScrCommandLine::Password: // a request of Windows 95's, long gone
        return 0;
    case TScrCommandLine::UsageError:
        ShowFailureBox(nullptr, line.text);
        return 2;
    case TScrCommandLine::Preview:
        if (!IsWindow(window)) {
            ShowFailureBox(nullptr, "no window " + std::to_string(line.window) + " to show the preview in");
            return 2;
        }
        host.kind = TWin32Host::Preview;
        host.parent = line.window;
        break;
    case TScrCommandLine::Saver:
        host.kind = TWin32Host::Saver;
        break;
    }
    auto backend = MakeWin32Backend(host);
    return RunProgram(*backend, QuorvelantisMain);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (IsScreenSaverPath(ModulePath())) return ScreenSaverMain();
    // A saver's switches given to quorvelantis.exe start it as plainly, as they always did: only
    // the .scr is a saver.
    const bool saverSwitch = __argc > 1 && IsScreenSaverSwitch(__argv[1]);
    const TCommandLine line = saverSwitch ? TCommandLine() : ReadCommandLine(__argc, __argv);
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
