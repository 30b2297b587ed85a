// The narrow interface between the framework (application, forms, timers, screen) and whatever
// really shows the window. Five backends implement it:
// - sdl/SdlBackend: Linux desktops through SDL2, X11 and Wayland (SDL's own Wayland connection
//   beside it in sdl/wayland/);
// - win32/Win32Backend: Windows, natively;
// - web/WebBackend: a page's canvas in the browser, through emscripten;
// - HeadlessBackend: no display; a given screen size, input and ticks from a queue, the window's
//   pixels in memory (tests, the replay tool, the benchmarks);
// - tests/support/FakeBackend.h: a made-up platform with a clock that only waiting moves, on which
//   the shared layer's rules are tested.
//
// The contract. Every backend derives from TWindowBackend (WindowBackend.h), which derives from
// TQueuedBackend (QueuedBackend.h); those two are the shared layer, and a backend only answers
// questions about its platform:
// - it implements Start (connect; read the monitor with ReadMonitor and hand it to SetMonitor, or
//   throw Exception with a one-line reason), OpenWindow (create and show the window, hand its
//   presenter to SetPresenter), WindowSeen, HideWindow and ShowMessage;
// - it Push()es what its platform reports, in Pump, waiting there at most as long as asked;
//   pointer reports go through MovePointer, a changed window size through RequestRefit;
// - it tells the time (Now, ClockHz), the monitor (ReadMonitor, MonitorsChanged, PlaceWindow) and,
//   where the pointer's first move needs it, whether the window has taken its place and where the
//   pointer is (WindowPlaced, PointerNow);
// - its way of putting pixels on the screen is a TPresenter (Presenter.h), one a file.
// The shared layer orders the events (a lost display, signals, input, the paced tick), paces the
// ticks from the monitor's refresh rate, follows the monitor, refits the presenter when the
// window's size changed and presents nothing meanwhile, shows the form's colour until the first
// frame, turns pointer buttons into the shift state and drops repeated moves, and gives the form its
// first pointer move once the window is in place. As a screen saver (TurnByItself) the layer steers
// the picture itself, a move of its own before every tick, and drops the platform's pointer and
// keys; a backend only decides where the saver draws and what ends it. A backend never does any of
// that itself.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Surface.h"
#include "platform/Types.h"

// What the window looks like: a form's resource gives it, the form keeps it, and the backend
// shows it. One record, so that a setting cannot be lost on the way.
struct TWindowSettings {
    std::string caption;
    TFormBorderStyle borderStyle = bsSizeable;
    TWindowState windowState = wsNormal;
    TColor color = clBtnFace;
    int left = 0, top = 0, clientWidth = 0, clientHeight = 0;
    // 32 x 32 icon as 0xAARRGGBB pixels, row by row; null for none.
    const std::uint32_t* icon = nullptr;
};

struct TBackendEvent {
    enum Kind {
        Tick,         // the timer is due
        KeyDown,      // key: virtual-key code; shift: modifiers
        MouseMove,    // x, y in client coordinates; shift: buttons and modifiers
        CloseRequest, // the window manager, a signal or the end of a script asks the window to close
        DisplayChange, // the primary monitor's size changed: ScreenWidth and ScreenHeight report the new one
        Fatal,        // the display is gone: message says why; the program must end with an error
    };
    Kind kind = Tick;
    WORD key = 0;
    int x = 0, y = 0;
    TShiftState shift;
    std::string message;
};

class TBackend {
public:
    virtual ~TBackend() = default;
    // Connects to the display. Throws Exception with a one-line reason when there is none.
    virtual void Start() = 0;
    // Size in pixels of the primary monitor, where the maximised window is (or will be).
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    // Creates and shows the window; afterwards WindowSurface() holds its client pixels. They may move
    // when the window changes size, so the application asks again before every frame.
    virtual void ShowWindow(const TWindowSettings& settings) = 0;
    virtual TSurface WindowSurface() = 0;
    // Blocks until something happens. A tick is only due while timerEnabled; ticks come no faster
    // than every intervalMs milliseconds nor faster than the display refreshes.
    virtual TBackendEvent NextEvent(bool timerEnabled, unsigned intervalMs) = 0;
    // Puts the window surface on the screen after a tick drew on it.
    virtual void Present() = 0;
    // Whether anyone can see the window: false while it is iconified or wholly covered.
    virtual bool WindowSeen() = 0;
    virtual void HideWindow() = 0;
    // The program's loop is over; the last call on a shown window. Where the window outlives the
    // program (a page), it shows that the program has ended.
    virtual void ProgramEnded() {}
    // Shows an error message to the user.
    virtual void ShowMessage(const std::string& message) = 0;
};
