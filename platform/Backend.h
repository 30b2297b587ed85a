// The narrow interface between the framework (application, forms, timers, screen) and whatever
// really shows the window: SDL2 for the program, a queue-fed headless stand-in for tests and tools.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Graphics.h"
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
    // Shows an error message to the user.
    virtual void ShowMessage(const std::string& message) = 0;
};
