// The command line of the program started as a Windows screen saver (a name ending in .scr), by
// Windows' conventions for savers: a letter after '/' or '-', in either case, and a window's handle
// after a space or a colon.
//   /s          the saver, full screen
//   /p HWND     the preview, in that window of Screen Saver Settings
//   /c[:HWND]   Settings (also with no argument), over that window when one is given
//   /a[:HWND]   an old request to change the saver's password
#pragma once

#include <cstdint>
#include <string>

struct TScrCommandLine {
    enum TAction { Saver, Preview, Settings, Password, UsageError };
    TAction action = Settings;
    std::uintptr_t window = 0; // Preview: its parent; Settings: the box's owner; 0 for none
    std::string text;          // for UsageError: the message
};

// Whether a program's path names a screen saver: a file name ending in .scr, in any case.
bool IsScreenSaverPath(const std::string& path);

TScrCommandLine ReadScrCommandLine(int argc, const char* const* argv);

// Whether a word is one of a saver's switches with Windows' slash (/s, /P, /c:123 ...): given to the
// program under its own name, as a user trying the saver might, they are not its options.
bool IsScreenSaverSwitch(const char* word);

// What the Settings box says: there is nothing to set.
extern const char kScrSettingsText[];
