// What ends a screen saver that covers the screen, by Windows' conventions: a key, a mouse button,
// the wheel, the pointer moving more than a few pixels from where it was when the saver appeared
// (Windows reports a move when a window appears, and a mouse jitters: one or two pixels are not
// the user), losing activation to another window, or being asked to close.
#pragma once

#include <windows.h>

class TSaverEnding {
public:
    // A move of more than this many pixels either way ends the saver.
    static constexpr int kSlack = 4;

    // The pointer's place on the screen when the saver appeared; without one, the first move's.
    void Start(const POINT* pointer);
    // Whether `message`, sent to the saver's window whose client area begins at `client` on the
    // screen, ends the saver.
    bool Ends(UINT message, WPARAM w, LPARAM l, POINT client);

private:
    bool known_ = false;
    POINT first_{0, 0};
};
