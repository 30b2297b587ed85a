/*
 * Sorts window messages into those that end the saver and those that do not, measuring pointer
 * moves from one remembered screen position.
 */
#include "platform/win32/SaverEnding.h"

#include <windowsx.h>

#include <cstdlib>

void TSaverEnding::Start(const POINT* pointer) {
    known_ = pointer != nullptr;
    if (pointer) first_ = *pointer;
}

bool TSaverEnding::Ends(UINT message, WPARAM w, LPARAM l, POINT client) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CLOSE:
        return true;
    case WM_ACTIVATE:
        return LOWORD(w) == WA_INACTIVE;
    case WM_ACTIVATEAPP:
        return w == FALSE;
    case WM_ENDSESSION:
        return w != FALSE;
    case WM_MOUSEMOVE: {
        // Client coordinates become screen ones, to compare with first_.
        const POINT at{client.x + GET_X_LPARAM(l), client.y + GET_Y_LPARAM(l)};
        if (!known_) {
            Start(&at);
            return false;
        }
        // first_ stays put, so slow drift adds up: from x = 100, 104 is tolerated and 105 ends the
        // saver.
        return std::abs(at.x - first_.x) > kSlack || std::abs(at.y - first_.y) > kSlack;
    }
    default:
        return false;
    }
}
