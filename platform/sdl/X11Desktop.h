// What SDL 2.26 does not keep up to date on X11: the primary monitor's bounds and refresh rate after
// a mode change (SDL reads them once at start-up), and whether a window manager is there to re-place
// a full-screen window when they change. Read through a connection of our own, with RandR.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <utility>

#include "platform/Monitor.h"

class TX11Desktop {
public:
    TX11Desktop() = default;
    ~TX11Desktop();
    TX11Desktop(const TX11Desktop&) = delete;
    TX11Desktop& operator=(const TX11Desktop&) = delete;

    // Connects to the display named by DISPLAY and, where the server has RandR, asks to hear of
    // screen, CRTC and output changes. False when there is no connection.
    bool Open();
    // After Open failed: why the display named `name` cannot be opened, in a few words that name it
    // (no server there, or one that refused us and why).
    std::string WhyUnreachable(const char* name) const;
    Display* Connection() const { return display_; }

    // The output marked primary; where none is (Xvfb marks none), the first one that shows something.
    // False without RandR.
    bool ReadPrimary(TMonitor& out) const;
    // Whether the server reported a change of the monitors since the last call. Never blocks.
    bool Changed();
    // Whether `window` is wholly covered by others, as of the last call to Changed (SDL does not
    // ask the server).
    void WatchVisibility(Window window);
    bool Obscured() const { return obscured_; }
    // Hears of another window manager taking `window` in, the one before having been killed or
    // replaced: it places a full-screen window on whichever monitor it likes, and must be asked
    // again. TakeManagedAnew says so once, as of the last call to Changed. After WatchVisibility.
    void WatchManagers(Window window);
    bool TakeManagedAnew() { return std::exchange(managedAnew_, false); }
    // A window another program made, which a screen saver draws in: its size now (false when there
    // is no such window), and, once watched, whether it was destroyed, as of the last call to
    // Changed (SDL hears nothing of a window it did not make). Watching it also watches whether it
    // is covered.
    bool WindowSize(Window window, int& width, int& height) const;
    void WatchHost(Window window);
    bool HostGone() const { return hostGone_; }
    // Whether a window manager runs: one owns the manager selection, or names its check window on the
    // root.
    bool HasWindowManager() const;
    // Whether the server is Xwayland, which knows where the pointer is only from the compositor's
    // last word, which may be about the window as it was before it went full screen.
    bool IsXwayland() const;
    // Whether the server has `window` exactly over monitor `m` now (not as SDL was last told).
    bool Covers(Window window, const TMonitor& m) const;
    // Asks the window manager to show full-screen `window` on monitor `m`: it places such windows
    // itself, and leaves them where they are when the primary monitor changes. Through
    // _NET_WM_FULLSCREEN_MONITORS where the window manager has it, otherwise by leaving full screen,
    // taking the monitor's place and size, and asking for full screen again.
    void FullScreenOn(Window window, const TMonitor& m) const;
    // Tells SDL the size the server has for `window` when SDL believes another (`sdlWidth` x
    // `sdlHeight`), through configure events of our own. SDL keeps each
    // monitor's mode as it was at start-up, and takes a full-screen window shown or restored for
    // that size, whatever the window manager gave it.
    void RetellSize(Window window, int sdlWidth, int sdlHeight) const;
    // Where the keyboard's focus is now, and giving it back there (or to the window under the pointer
    // when that window has gone).
    void SaveFocus();
    void RestoreFocus();
    // Where the pointer is in `window`'s coordinates, and the buttons held (Xlib's mask); false
    // when it is outside the window or on another screen. Asked of the server, so it holds the
    // window's geometry as it is now, not as an event saw it.
    bool PointerIn(Window window, int& x, int& y, unsigned& buttons) const;
    // Whether images can reach the server through shared memory (the MIT-SHM extension, over a
    // local socket): then a request costs little whatever its size; otherwise every pixel sent
    // crosses the connection.
    bool SharesMemory() const;
    // The screen's default visual: its depth and id.
    int ScreenDepth() const;
    unsigned long ScreenVisualId() const;

private:
    Display* display_ = nullptr;
    bool randr_ = false;
    Window focus_ = PointerRoot;
    bool obscured_ = false;
    Window host_ = None;
    bool hostGone_ = false;
    Window managed_ = None;
    Atom wmCheck_ = None, wmState_ = None;
    bool newManager_ = false, managedAnew_ = false;
    int eventBase_ = 0;
    std::string refusal_;
};
