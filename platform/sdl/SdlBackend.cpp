// The real backend on Linux: SDL2 adapted to the framework. It opens one window covering the primary
// monitor in the desktop's full-screen state, turns SDL's events into the framework's, and puts frames
// on the screen through the cheapest presenter the display allows (SdlPresenters.h, and on Wayland
// wayland/WaylandShmPresenter.h). The order of events, the pacing of ticks, following the monitor,
// refitting and the pointer's first move are the shared layer's (WindowBackend.h); this file answers
// its questions about X11, Wayland and SDL.
// As a screen saver it draws in an X window another program made (xscreensaver's, or the root
// window), at that window's size and following it, and neither maps, raises, moves nor takes the
// input of that window; it ends when the window is destroyed, or on SIGTERM as any other time.
// It does not do: display-mode switching, more than one window, text input.
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/WindowBackend.h"
#include "platform/sdl/CloseSignals.h"
#include "platform/sdl/KeyMap.h"
#include "platform/sdl/SdlPresenters.h"
#include "platform/sdl/X11Desktop.h"
#include "platform/sdl/X11Loss.h"
#include "platform/sdl/wayland/WaylandClient.h"
#include "platform/sdl/wayland/WaylandPointer.h"
#include "platform/sdl/wayland/WaylandShmPresenter.h"

namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL asks the session bus about screen savers and input methods, and with no bus to ask, libdbus
// starts one through dbus-launch for the X display, which outlives the program. The program needs
// neither (the screen saver may come on, there is no text input): where there is no bus, the
// address names a transport that does not exist, so that nothing is started.
void KeepSessionBusClosed() {
    if (EnvSet("DBUS_SESSION_BUS_ADDRESS")) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

class SdlBackend final : public TWindowBackend {
public:
    explicit SdlBackend(const TSdlHost& host) : host_(host) {
        if (host_.saver) TurnByItself();
    }

    ~SdlBackend() override {
        // Through a dead connection SDL would wait forever for the window to unmap. The presenter
        // goes first all the same: it was made through the links below.
        if (Gone()) {
            SetPresenter(nullptr);
            return;
        }
        const TAwaitingServer awaiting;
        SetPresenter(nullptr);
        wlPointer_.reset();
        wlClient_.reset();
        if (window_) SDL_DestroyWindow(window_);
        desktop_.reset();
        if (started_) SDL_Quit();
    }

    void Start() override {
        // A screen saver's window is an X window, whatever else the environment offers.
        const bool driverChosen = EnvSet("SDL_VIDEODRIVER") && !host_.saver;
        const bool x11 = EnvSet("DISPLAY"), wayland = EnvSet("WAYLAND_DISPLAY") && !host_.saver;
        if (host_.saver && !x11) throw Exception("no X display to draw in: DISPLAY is not set");
        if (!driverChosen && !x11 && !wayland)
            throw Exception("no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set");
        // Only the kind of display the environment names: trying the others would print their
        // own complaints before ours. With both, SDL's own choice (X11) stands. Over a
        // SDL_VIDEODRIVER that a screen saver overrules, too.
        if (!driverChosen && x11 != wayland)
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // An animation is no reason to keep the screen awake.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // A close from the window manager is a close request, not a quit: SDL_QUIT then only means
        // that the compositor went away.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // The window has no border in any state, so Wayland's client-side decorations have nothing
        // to draw; without plugins their library only prints two lines at every start.
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0", SDL_HINT_DEFAULT);
        // On X11 the window surface is written straight by the CPU; going through a GL texture would
        // only add a copy, and with a software GL it costs far more than the frame itself.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        KeepSessionBusClosed();
        if (x11) CatchX11Loss();
        // The X server first, through our own connection, so that a failure can name the display
        // and its cause; SDL would only say that X11 is not available.
        const char* chosen = std::getenv("SDL_VIDEODRIVER");
        if (driverChosen ? std::string(chosen) == "x11" : x11) {
            desktop_.reset(new TX11Desktop);
            if (!desktop_->Open()) {
                const std::string why = desktop_->WhyUnreachable(std::getenv("DISPLAY"));
                desktop_.reset();
                throw Exception("cannot open the display: " + why);
            }
            KeepX11Connection(0, desktop_->Connection());
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw Exception(std::string("cannot open the display: ") + SDL_GetError());
        started_ = true;
        CatchCloseSignals();
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        // With no display reachable SDL quietly falls back to drivers that show nothing.
        if (!driverChosen && (name == "offscreen" || name == "dummy")) {
            const char* display = std::getenv("DISPLAY");
            throw Exception(std::string("cannot reach the display") +
                            (display && *display ? std::string(" \"") + display + "\"" : std::string()));
        }
        x11_ = name == "x11";
        wayland_ = name == "wayland";
        if (!x11_) desktop_.reset();
        if (host_.saver) FindHost();
        TMonitor monitor;
        if (!ReadMonitor(monitor)) throw Exception(std::string("cannot read the display's size: ") + SDL_GetError());
        SetMonitor(monitor);
    }

    bool WindowSeen() override {
        return !hidden_ && !(desktop_ && desktop_->Obscured()) && !(shm_ && shm_->Unanswered());
    }

    void HideWindow() override {
        // The host's window is its maker's to hide.
        if (!window_ || Gone() || host_.saver) return;
        {
            const TAwaitingServer awaiting;
            SDL_HideWindow(window_);
        }
        // Without a window manager SDL gave our window the keyboard and nobody would give it back:
        // it would stay with no window at all.
        if (desktop_ && !desktop_->HasWindowManager()) desktop_->RestoreFocus();
    }

    void ShowMessage(const std::string& message) override {
        // Only with a window up: without one the message has already gone to standard error and a
        // box would have nowhere to appear. Nobody would answer a box over a screen saver.
        if (window_ && !Gone() && !host_.saver) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvelantis", message.c_str(), window_);
    }

protected:
    void OpenWindow(const TWindowSettings& settings) override {
        if (host_.saver) return OpenHostWindow(settings);
        // Created in the desktop's full-screen state, at its restored place relative to the primary
        // monitor's corner, and shown only once it is sure to cover the monitor, so that its first
        // pointer event already has the final coordinates.
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        // A renderer is decided on before the window exists: made later, it would have SDL make a new
        // window, at the restored place.
        const bool useSurface = x11_ && SurfaceServes();
        // On Wayland our own buffers go onto the window's surface (TWaylandShmPresenter): SDL must
        // attach nothing of its own.
        if (!useSurface && !wayland_) {
            flags |= SDL_WINDOW_OPENGL;
            // The server's own visual: the one GL would pick on a 30-bit screen is a DirectColor one
            // whose colormap nobody installs, and the window shows black.
            if (desktop_) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(desktop_->ScreenVisualId()).c_str());
        }
        if (settings.borderStyle == bsNone) flags |= SDL_WINDOW_BORDERLESS;
        const bool fullScreen = settings.windowState == wsMaximized;
        // SDL pins a window that is not resizable to its size at creation, the monitor's, so that
        // leaving full screen could not give back the restored size; without a border nobody can
        // drag it to another size anyway.
        if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE;
        window_ = SDL_CreateWindow(settings.caption.c_str(), Monitor().x + settings.left, Monitor().y + settings.top,
                                   std::max(settings.clientWidth, 1), std::max(settings.clientHeight, 1), flags);
        if (!window_ && !useSurface && desktop_)
            throw Exception("cannot show a picture on this display of depth " + std::to_string(desktop_->ScreenDepth()) +
                            ": " + SDL_GetError());
        if (!window_) throw Exception(std::string("cannot create the window: ") + SDL_GetError());
        if (x11_) PrepareX11Window(fullScreen);
        if (wayland_) PrepareWaylandWindow();
        if (settings.icon) {
            std::vector<std::uint32_t> copy(settings.icon, settings.icon + 32 * 32);
            if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), 32, 32, 32, 32 * 4,
                                                                       SDL_PIXELFORMAT_ARGB8888)) {
                SDL_SetWindowIcon(window_, icon);
                SDL_FreeSurface(icon);
            }
        }
        background_ = ColorToPixel(settings.color);
        if (desktop_) desktop_->SaveFocus();
        {
            const TAwaitingServer awaiting;
            SDL_ShowWindow(window_);
        }
        SDL_RaiseWindow(window_);
        fullScreen_ = fullScreen;
        ChoosePresenter(useSurface);
    }

    void Pump(int waitMs) override {
        SDL_Event ev;
        // A signal does not wake the wait; the queue keeps waits short enough to notice one quickly.
        // On Wayland our thread reads the socket, and says when it has.
        if (waitMs > 0 && wlClient_ && wlClient_->Reading()) wlClient_->Wait(waitMs);
        else if (waitMs > 0 && SDL_WaitEventTimeout(&ev, waitMs)) Translate(ev);
        while (SDL_PollEvent(&ev)) Translate(ev);
        // After SDL has read what came, the part of it that is ours: frames shown, buffers given
        // back, the pointer.
        if (wlClient_ && !wlClient_->Dispatch()) Lose("lost the connection to the display");
    }

    bool DisplayGone() override { return X11Lost(); }
    // A screen saver whose window was destroyed ends as on a signal.
    bool TakeCloseSignal() override {
        if (TakeCloseSignalled()) return true;
        if (!host_.saver || hostGoneTold_ || !desktop_ || !desktop_->HostGone()) return false;
        hostGoneTold_ = true;
        return true;
    }
    std::uint64_t Now() override { return SDL_GetPerformanceCounter(); }
    std::uint64_t ClockHz() override { return SDL_GetPerformanceFrequency(); }
    // News of the monitors: RandR's on X11 (SDL's displays come with SDL's events elsewhere); a
    // screen saver's monitor is its host's window, whose size SDL follows.
    bool MonitorsChanged() override {
        const bool changed = desktop_ && desktop_->Changed();
        // A window manager started after the one before was killed or replaced puts the window on a
        // monitor of its choosing (mutter: where it was, after laying the monitors out anew).
        if (desktop_ && desktop_->TakeManagedAnew()) {
            placeAsks_ = 0;
            CheckPlace();
        }
        return std::exchange(hostResized_, false) || changed;
    }

    // The primary monitor: from RandR on X11, where SDL never updates it; elsewhere SDL's first
    // display, whose mode SDL gives in logical units on a scaled Wayland output, while its largest
    // mode is the output's own size in pixels.
    bool ReadMonitor(TMonitor& m) override {
        if (host_.saver) return ReadHost(m);
        if (desktop_ && desktop_->ReadPrimary(m)) return true;
        SDL_DisplayMode mode;
        SDL_Rect bounds;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0) return false;
        m.x = bounds.x;
        m.y = bounds.y;
        m.width = mode.w;
        m.height = mode.h;
        m.refreshHz = mode.refresh_rate;
        SDL_DisplayMode largest;
        if (wayland_ && SDL_GetDisplayMode(0, 0, &largest) == 0 && largest.w > mode.w && largest.h > mode.h &&
            static_cast<long long>(largest.w) * mode.h == static_cast<long long>(largest.h) * mode.w) {
            m.width = largest.w;
            m.height = largest.h;
        }
        return m.width > 0 && m.height > 0;
    }

    // A window manager is asked to move a full-screen window; without one nobody else would move it.
    void PlaceWindow(const TMonitor& m) override {
        if (!xwindow_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) return;
        placeAsks_ = 0;
        if (desktop_->HasWindowManager()) {
            desktop_->FullScreenOn(xwindow_, m);
        } else {
            XMoveResizeWindow(xdisplay_, xwindow_, m.x, m.y, static_cast<unsigned>(m.width), static_cast<unsigned>(m.height));
            XFlush(xdisplay_);
        }
    }

    // The window's first place is its restored one (not on Xwayland), and a window manager's pointer
    // events may still come in its coordinates, while SDL sends a move there only sometimes. On X11
    // the server says where the window is: SDL takes a full-screen window's size for granted before
    // the window manager has given it.
    bool WindowPlaced() override {
        if (!fullScreen_) return true;
        if (xwindow_) {
            const bool placed = desktop_->Covers(xwindow_, Monitor());
            placedOnce_ = placedOnce_ || placed;
            return placed;
        }
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        return w == Monitor().width && h == Monitor().height;
    }

    // Where the platform cannot tell the position (Wayland, until the pointer enters), the pointer's
    // entering is the first move.
    bool PointerNow(TPointer& p) override {
        if (host_.saver) return false;
        if (xwindow_) {
            // Every pointer event the server sent SDL so far was made before the window was in its
            // place, some in the coordinates of the place before: fetched and dropped, so that the
            // first move is the pointer's position now.
            XSync(xdisplay_, False);
            SDL_PumpEvents();
            SDL_FlushEvent(SDL_MOUSEMOTION);
            unsigned mask = 0;
            if (!desktop_->PointerIn(xwindow_, p.x, p.y, mask)) return false;
            p.buttons = TPointer::Buttons(mask & Button1Mask, mask & Button3Mask, mask & Button2Mask);
            p.modifiers = ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()));
            return true;
        }
        if (wlPointer_) {
            if (!wlPointer_->Over()) return false;
            p = WaylandPointer();
            return true;
        }
        if (SDL_GetMouseFocus() != window_) return false;
        int x = 0, y = 0;
        const Uint32 buttons = SDL_GetMouseState(&x, &y);
        p = Pointer(x, y, buttons);
        return true;
    }

    // Takes the window's current size in pixels: a new surface, buffer or texture, sent whole next.
    bool FitWindow() override {
        if (!Presenter()->Fit()) {
            if (!direct_ || !static_cast<TSdlSurfacePresenter&>(*Presenter()).Unusable()) return false;
            // Another format after a change of visual: fall back to converting.
            direct_ = false;
            UsePresenter(std::make_unique<TSdlConvertedPresenter>(window_, background_));
            Presenter()->SetExact(exact_);
            if (!Presenter()->Fit()) return false;
        }
        const int w = Presenter()->Width(), h = Presenter()->Height();
        if (wlPointer_) wlPointer_->Fit(WaylandSize());
        // The pointer arrives in the window's units; the picture is in pixels.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        pointerScaleNum_ = ww > 0 && w > 0 ? w : 1;
        pointerScaleDen_ = ww > 0 && w > 0 ? ww : 1;
        // On Wayland SDL may know the output only in logical units: a full-screen window's size in
        // pixels is the monitor's.
        if (wayland_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) && (w != Monitor().width || h != Monitor().height)) {
            TMonitor m = Monitor();
            m.width = w;
            m.height = h;
            SetMonitor(m);
            pendingDisplayChange_ = true;
        }
        return true;
    }

private:
    bool Gone() { return IsLost() || X11Lost(); }

    // The screen saver's window: the one given, or the root window; it must exist.
    void FindHost() {
        if (!desktop_) throw Exception("cannot draw as a screen saver: SDL took no X11 display");
        hostWindow_ = host_.window ? host_.window : DefaultRootWindow(desktop_->Connection());
        int w = 0, h = 0;
        if (!desktop_->WindowSize(hostWindow_, w, h)) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", hostWindow_);
            throw Exception(std::string("no window ") + id + " to draw in on the display");
        }
    }

    // The screen saver's monitor: its window at the size SDL knows (the size its surface takes),
    // before that the server's word, at the primary monitor's refresh rate.
    bool ReadHost(TMonitor& m) {
        TMonitor primary;
        m = TMonitor{};
        m.refreshHz = desktop_ && desktop_->ReadPrimary(primary) ? primary.refreshHz : 0.0;
        if (window_) {
            SDL_GetWindowSizeInPixels(window_, &m.width, &m.height);
        } else if (!desktop_ || !desktop_->WindowSize(hostWindow_, m.width, m.height)) {
            return false;
        }
        return m.width > 0 && m.height > 0;
    }

    // SDL draws in the window as it is; it must hear of its size, and we of its end.
    void OpenHostWindow(const TWindowSettings& settings) {
        window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(hostWindow_));
        if (!window_) throw Exception(std::string("cannot draw in the screen saver's window: ") + SDL_GetError());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11)
            throw Exception(std::string("cannot draw in the screen saver's window: ") + SDL_GetError());
        xdisplay_ = info.info.x11.display;
        KeepX11Connection(1, xdisplay_);
        // SDL selects no events on a window it did not make: the size and exposures are asked for
        // here, and never the input, which belongs to the window's maker.
        XSelectInput(xdisplay_, hostWindow_, StructureNotifyMask | ExposureMask);
        XFlush(xdisplay_);
        desktop_->WatchHost(hostWindow_);
        background_ = ColorToPixel(settings.color);
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) throw Exception(std::string("cannot draw in the screen saver's window: ") + SDL_GetError());
        direct_ = TSdlSurfacePresenter::Usable(surface);
        if (direct_) UsePresenter(std::make_unique<TSdlSurfacePresenter>(window_, background_));
        else UsePresenter(std::make_unique<TSdlConvertedPresenter>(window_, background_));
        Presenter()->SetExact(!desktop_->SharesMemory());
    }

    // The pointer in the picture's pixels, with the buttons held and the keyboard's modifiers.
    TPointer Pointer(int x, int y, Uint32 buttons) const {
        TPointer p;
        p.x = static_cast<int>(static_cast<long long>(x) * pointerScaleNum_ / pointerScaleDen_);
        p.y = static_cast<int>(static_cast<long long>(y) * pointerScaleNum_ / pointerScaleDen_);
        p.buttons = TPointer::Buttons(buttons & SDL_BUTTON_LMASK, buttons & SDL_BUTTON_RMASK, buttons & SDL_BUTTON_MMASK);
        p.modifiers = ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()));
        return p;
    }

    // Our own pointer on Wayland, in pixels.
    TPointer WaylandPointer() const {
        TPointer p;
        p.x = wlPointer_->X();
        p.y = wlPointer_->Y();
        const unsigned buttons = wlPointer_->Buttons();
        p.buttons = TPointer::Buttons(buttons & TWaylandPointer::kLeft, buttons & TWaylandPointer::kRight,
                                      buttons & TWaylandPointer::kMiddle);
        p.modifiers = ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()));
        return p;
    }

    // SDL's X11 window surface takes visuals of 15, 16, 24 and 32 bits; on others (30 bits, 8) it has
    // none.
    bool SurfaceServes() const {
        const int depth = desktop_ ? desktop_->ScreenDepth() : 24;
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    }

    void PrepareX11Window(bool fullScreen) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
        KeepX11Connection(1, info.info.x11.display);
        xwindow_ = info.info.x11.window;
        xdisplay_ = info.info.x11.display;
        if (desktop_) desktop_->WatchVisibility(xwindow_);
        if (!fullScreen) return;
        if (desktop_) desktop_->WatchManagers(xwindow_);
        // The initial state asked for before the window is mapped, as the desktop's rules have it:
        // SDL asks only once the window shows, so a window manager would first show it as a plain
        // window.
        Atom state = XInternAtom(xdisplay_, "_NET_WM_STATE", False);
        Atom full = XInternAtom(xdisplay_, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(xdisplay_, xwindow_, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&full), 1);
        // SDL makes the X window at its restored place and leaves full screen to the window manager;
        // without one, it would stay there. On Xwayland the compositor first showed the window at that
        // size and spoke of the pointer in its coordinates until it had seen the full-screen window,
        // which on a busy machine was well after the X server had it in place: mapped over the
        // monitor, the window is never anything else to the compositor, at the price of a restored
        // place that is the monitor's.
        xwayland_ = desktop_ && desktop_->IsXwayland();
        if (desktop_ && (!desktop_->HasWindowManager() || xwayland_))
            XMoveResizeWindow(xdisplay_, xwindow_, Monitor().x, Monitor().y, static_cast<unsigned>(Monitor().width),
                              static_cast<unsigned>(Monitor().height));
    }

    // Our own link to the compositor beside SDL's, for the frames and for the pointer at full
    // precision.
    void PrepareWaylandWindow() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
            throw Exception(std::string("cannot show a picture on this display: ") + SDL_GetError());
        wlSurface_ = info.info.wl.surface;
        wlClient_.reset(new TWaylandClient(info.info.wl.display));
        wlPointer_.reset(new TWaylandPointer(*wlClient_, wlSurface_, [this] { MovePointer(WaylandPointer()); }));
    }

    TWaylandSize WaylandSize() const {
        TWaylandSize s;
        SDL_GetWindowSizeInPixels(window_, &s.pixelsW, &s.pixelsH);
        SDL_GetWindowSize(window_, &s.unitsW, &s.unitsH);
        // Until the compositor sizes a full-screen window, SDL gives it the output's units but the
        // restored size in pixels (fewer pixels than units, which no scale makes). Shown at that
        // size, sway centred the window and spoke of the pointer in its coordinates until the
        // pointer moved: in the monitor's pixels, the window is never anything else to the
        // compositor.
        if (fullScreen_ && (s.pixelsW < s.unitsW || s.pixelsH < s.unitsH)) {
            s.pixelsW = Monitor().width;
            s.pixelsH = Monitor().height;
        }
        return s;
    }

    // The window surface where SDL has one, in our format or converted; on Wayland buffers of our
    // own; otherwise a renderer.
    void ChoosePresenter(bool useSurface) {
        // Without shared memory every pixel of a rectangle crosses the connection (as over ssh):
        // send only what changed, at the price of more requests.
        exact_ = useSurface && desktop_ && !desktop_->SharesMemory();
        if (wlClient_) {
            auto shm = std::make_unique<TWaylandShmPresenter>(*wlClient_, wlSurface_, [this] { return WaylandSize(); }, background_);
            shm_ = shm.get();
            SetPresenter(std::move(shm));
            return;
        }
        if (useSurface) {
            if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
                direct_ = TSdlSurfacePresenter::Usable(surface);
                if (direct_) UsePresenter(std::make_unique<TSdlSurfacePresenter>(window_, background_));
                else UsePresenter(std::make_unique<TSdlConvertedPresenter>(window_, background_));
                Presenter()->SetExact(exact_);
                return;
            }
        }
        // Paced by our timer, not by the display: no vsync.
        SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer) throw Exception(std::string("cannot show a picture on this display: ") + SDL_GetError());
        UsePresenter(std::make_unique<TSdlTexturePresenter>(renderer, background_));
    }

    // On X11 a compositing manager may miss some of what is sent: mutter was seen keeping a piece of
    // an earlier frame on the screen over a still picture whose window held the right pixels. Not
    // over a connection, where the whole picture would cost megabytes each time it rests.
    void UsePresenter(std::unique_ptr<TPresenter> presenter) {
        SetPresenter(std::move(presenter));
        Presenter()->SetResendAtRest(xdisplay_ && desktop_ && desktop_->SharesMemory());
    }

    void Translate(const SDL_Event& ev) {
        TBackendEvent e;
        switch (ev.type) {
        case SDL_QUIT: // our signals and window closes come otherwise: the compositor is gone
            Lose("lost the connection to the display");
            return;
        case SDL_DISPLAYEVENT:
            // On X11 RandR tells us; elsewhere SDL's displays are kept up to date.
            if (!desktop_ && FollowMonitor(e)) Push(e);
            return;
        case SDL_WINDOWEVENT:
            return TranslateWindowEvent(ev.window.event);
        case SDL_KEYDOWN:
            e.key = VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym);
            if (e.key == 0) return;
            e.kind = TBackendEvent::KeyDown;
            e.shift = ModifiersFromSdl(ev.key.keysym.mod);
            Push(e);
            return;
        case SDL_MOUSEMOTION:
            // On Wayland the pointer comes from our own wl_pointer, at full precision.
            if (!wlPointer_) MovePointer(Pointer(ev.motion.x, ev.motion.y, ev.motion.state));
            return;
        default:
            return;
        }
    }

    // A window manager has the last word on the monitor of a full-screen window, and may give it
    // while busy with something else (mutter, restoring an iconified window, left it over another
    // monitor than the primary): once the window has first taken its place, when it is restored or
    // taken in by a new window manager anywhere but over the primary monitor, the window manager is
    // asked again, a few times at most for each monitor, so that one that keeps it elsewhere on
    // purpose is not fought. (Not on every move: where the request is made by leaving full screen and
    // coming back, the moves on the way would ask again.)
    void CheckPlace() {
        if (!desktop_ || !xwindow_ || xwayland_ || !fullScreen_ || !placedOnce_ || placeAsks_ >= kMostPlaceAsks) return;
        if (!desktop_->HasWindowManager() || desktop_->Covers(xwindow_, Monitor())) return;
        ++placeAsks_;
        desktop_->FullScreenOn(xwindow_, Monitor());
    }
    static constexpr int kMostPlaceAsks = 3;

    void TranslateWindowEvent(Uint8 what) {
        switch (what) {
        case SDL_WINDOWEVENT_CLOSE:
            Push(TBackendEvent::CloseRequest);
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            RequestRefit();
            // A screen saver's picture is composed for its window's size.
            if (host_.saver) hostResized_ = true;
            // A buffer of our own follows at once; SDL makes the window surface anew when asked.
            if (!direct_ && Presenter()) Refit();
            if (pendingDisplayChange_) {
                pendingDisplayChange_ = false;
                Push(TBackendEvent::DisplayChange);
            }
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            // The display lost what was shown: send it all again.
            hidden_ = false;
            if (Presenter()) Presenter()->SendWhole();
            Present();
            return;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            hidden_ = true;
            return;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            hidden_ = false;
            // SDL has just made a full-screen window the size of the monitor's mode at start-up:
            // after a change of mode, its surface and the pointer's range would stop there.
            if (desktop_ && xwindow_ && fullScreen_) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window_, &w, &h);
                desktop_->RetellSize(xwindow_, w, h);
            }
            CheckPlace();
            return;
        default:
            return;
        }
    }

    TSdlHost host_;
    // As a screen saver: the window drawn in, resized since the monitor was last read, destroyed.
    Window hostWindow_ = None;
    bool hostResized_ = false, hostGoneTold_ = false;
    bool started_ = false, x11_ = false, wayland_ = false;
    // Iconified or unmapped: nobody sees the frames.
    bool hidden_ = false;
    std::unique_ptr<TX11Desktop> desktop_;
    SDL_Window* window_ = nullptr;
    Display* xdisplay_ = nullptr;
    Window xwindow_ = 0;
    // On Wayland: our link to the compositor (the layer's presenter is dropped before it, in the
    // destructor), the pointer read through it, the window's surface and the presenter.
    std::unique_ptr<TWaylandClient> wlClient_;
    std::unique_ptr<TWaylandPointer> wlPointer_;
    wl_surface* wlSurface_ = nullptr;
    TWaylandShmPresenter* shm_ = nullptr;
    // Drawing straight into the window's surface, and sending only the changed pixels.
    bool direct_ = false, exact_ = false;
    std::uint32_t background_ = 0;
    bool pendingDisplayChange_ = false;
    long long pointerScaleNum_ = 1, pointerScaleDen_ = 1;
    bool fullScreen_ = false, xwayland_ = false;
    // The window has covered the primary monitor once; the window manager was asked again this
    // many times since the monitor last changed.
    bool placedOnce_ = false;
    int placeAsks_ = 0;
};

} // namespace

std::unique_ptr<TBackend> MakeSdlBackend(const TSdlHost& host) { return std::make_unique<SdlBackend>(host); }
