// The real backend: SDL2 adapted to TBackend. It opens one window covering the primary monitor in
// the desktop's full-screen state, turns SDL's input into the framework's events, paces the ticks and
// puts frames on the screen the cheapest way the display allows:
// - X11: straight into the window's own surface, shared memory with the server where it can be.
// - Anywhere SDL has no usable window surface (Wayland, an X server of depth 30 or 8): a buffer of our
//   own, sent to a streaming texture of the window's size in pixels and drawn by a renderer.
// It does not do: display-mode switching, more than one window, text input.
#include "platform/SdlBackend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/DamageRects.h"
#include "platform/FramePacer.h"
#include "platform/KeyMap.h"
#include "platform/X11Desktop.h"

namespace {

// Set when a connection to the X server broke. Xlib calls its handlers and then, by default, ends the
// process with several lines of its own; instead both handlers return, Xlib turns every later call on
// that connection into a no-op, and the loop ends the program through the framework like any other
// lost display.
volatile std::sig_atomic_t displayLost = 0;

int LoseDisplay(Display*) {
    displayLost = 1;
    return 0;
}

// Set around SDL calls that wait for an event from the server (a window mapped, unmapped): through
// a dead connection Xlib hands them none, forever, so there the loss must end the process at once.
volatile std::sig_atomic_t awaitingServer = 0;

struct AwaitingServer {
    AwaitingServer() { awaitingServer = 1; }
    ~AwaitingServer() { awaitingServer = 0; }
};

void SayDisplayLostAndExit() {
    static const char line[] = "Quorvelantis: lost the connection to the display\n";
    const ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(1);
}

void LoseDisplayExit(Display*, void*) {
    displayLost = 1;
    if (awaitingServer) SayDisplayLostAndExit();
}

// Only connections whose exit hook we replaced may return from the I/O error handler; anything else
// (SDL's connection in the instant before its window exists) would be ended by Xlib without a word.
Display* knownConnections[2] = {nullptr, nullptr};

int DisplayLostHandler(Display* d) {
    for (Display* known : knownConnections)
        if (known == d) return LoseDisplay(d);
    SayDisplayLostAndExit();
    return 0;
}

void KeepConnection(int slot, Display* d) {
    if (!d) return;
    knownConnections[slot] = d;
    XSetIOErrorExitHandler(d, LoseDisplayExit, nullptr);
}

// SIGINT and SIGTERM ask the window to close. Our own handlers, not SDL's: SDL leaves alone a signal
// that was ignored when the program started, as it is for a job started in the background.
volatile std::sig_atomic_t closeSignalled = 0;

void CloseSignal(int) { closeSignalled = 1; }

void CatchCloseSignals() {
    struct sigaction sa {};
    sa.sa_handler = CloseSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// A protocol error is no reason to end the program: the usual one is a request still in flight to
// the window as it is being destroyed (SDL wakes its event wait by sending the window an event),
// and Xlib's own handler would exit with status 1 for it.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Rows of a band (shared memory) and of a strip (everything else); a gap narrower than a request's
// header (24 bytes, 6 pixels) is cheaper to send than a second request.
constexpr int kBandRows = 32, kStripRows = 4, kStripGap = 6;

// Unseen, the loop wakes every 100 ms and runs the frames due since then one after another.
constexpr int kUnseenWaitMs = 100, kUnseenBatch = 10;

class SdlBackend final : public TBackend {
public:
    ~SdlBackend() override {
        // Through a dead connection SDL would wait forever for the window to unmap.
        if (displayLost || lost_) return;
        const AwaitingServer awaiting;
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        desktop_.reset();
        if (started_) SDL_Quit();
    }

    void Start() override {
        const bool driverChosen = EnvSet("SDL_VIDEODRIVER");
        const bool x11 = EnvSet("DISPLAY"), wayland = EnvSet("WAYLAND_DISPLAY");
        if (!driverChosen && !x11 && !wayland)
            throw Exception("no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set");
        // Only the kind of display the environment names: trying the others would print their
        // own complaints before ours. With both, SDL's own choice (X11) stands.
        if (!driverChosen && x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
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
        // Before SDL starts: SDL chains to the handlers it finds.
        if (x11) {
            XSetErrorHandler(IgnoreXError);
            XSetIOErrorHandler(DisplayLostHandler);
        }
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
            KeepConnection(0, desktop_->Connection());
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
        pacer_.reset(new TFramePacer(SDL_GetPerformanceFrequency()));
        if (!ReadMonitor(monitor_)) throw Exception(std::string("cannot read the display's size: ") + SDL_GetError());
    }

    int ScreenWidth() override { return monitor_.width; }
    int ScreenHeight() override { return monitor_.height; }

    void ShowWindow(const TWindowSettings& settings) override {
        // Created in the desktop's full-screen state, at its restored place relative to the primary
        // monitor's corner, and shown only once it is sure to cover the monitor, so that its first
        // pointer event already has the final coordinates.
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        // A renderer is decided on before the window exists: made later, it would have SDL make a new
        // window, at the restored place.
        useSurface_ = x11_ && SurfaceServes();
        if (!useSurface_) {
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
        window_ = SDL_CreateWindow(settings.caption.c_str(), monitor_.x + settings.left, monitor_.y + settings.top,
                                   std::max(settings.clientWidth, 1), std::max(settings.clientHeight, 1), flags);
        if (!window_ && !useSurface_ && desktop_)
            throw Exception("cannot show a picture on this display of depth " + std::to_string(desktop_->ScreenDepth()) +
                            ": " + SDL_GetError());
        if (!window_) throw Exception(std::string("cannot create the window: ") + SDL_GetError());
        if (x11_) {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
                KeepConnection(1, info.info.x11.display);
                xwindow_ = info.info.x11.window;
                xdisplay_ = info.info.x11.display;
                if (desktop_) desktop_->WatchVisibility(xwindow_);
                // The initial state asked for before the window is mapped, as the desktop's rules
                // have it: SDL asks only once the window shows, so a window manager would first
                // show it as a plain window.
                if (fullScreen) {
                    Atom state = XInternAtom(xdisplay_, "_NET_WM_STATE", False);
                    Atom full = XInternAtom(xdisplay_, "_NET_WM_STATE_FULLSCREEN", False);
                    XChangeProperty(xdisplay_, xwindow_, state, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(&full), 1);
                    // SDL makes the X window at its restored place and leaves full screen to the
                    // window manager; without one, it would stay there.
                    if (desktop_ && !desktop_->HasWindowManager())
                        XMoveResizeWindow(xdisplay_, xwindow_, monitor_.x, monitor_.y,
                                          static_cast<unsigned>(monitor_.width), static_cast<unsigned>(monitor_.height));
                }
            }
        }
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
            const AwaitingServer awaiting;
            SDL_ShowWindow(window_);
        }
        SDL_RaiseWindow(window_);
        ChoosePresentation();
        // The window shows the form's colour until the first frame.
        Refit();
        Present();
        pacer_->Restart(SDL_GetPerformanceCounter());
    }

    TSurface WindowSurface() override {
        if (!window_) return TSurface{};
        if (refit_) Refit();
        if (mode_ == Mode::Direct) {
            // SDL replaces the surface when the window changes size; asking costs nothing otherwise.
            SDL_Surface* surface = SDL_GetWindowSurface(window_);
            if (surface != direct_) Refit();
            if (!direct_) return TSurface{};
            return TSurface{static_cast<std::uint32_t*>(direct_->pixels), direct_->w, direct_->h, direct_->pitch / 4,
                            &tracker_};
        }
        return TSurface{pixels_.data(), width_, height_, width_, &tracker_};
    }

    TBackendEvent NextEvent(bool timerEnabled, unsigned intervalMs) override {
        if (intervalMs != intervalMs_) {
            intervalMs_ = intervalMs;
            pacer_->SetRate(monitor_.refreshHz, intervalMs_);
        }
        for (;;) {
            SDL_Event ev;
            TBackendEvent e;
            // A lost display and a close asked for by a signal go before any input still queued: a
            // flood of input must not hold them up.
            if (displayLost || lost_) return Lost();
            if (closeSignalled) {
                closeSignalled = 0;
                e.kind = TBackendEvent::CloseRequest;
                return e;
            }
            // Frames nobody sees are run in batches: each wake-up costs more than such a frame.
            if (catchingUp_ && timerEnabled && pacer_->Due(SDL_GetPerformanceCounter(), kUnseenBatch)) {
                e.kind = TBackendEvent::Tick;
                return e;
            }
            catchingUp_ = false;
            // Input that came meanwhile goes before the next tick; it is cheap and never starves the
            // frames.
            if (SDL_PollEvent(&ev)) {
                if (Translate(ev, e)) return e;
                continue;
            }
            // A signal does not wake the wait, so waits are short enough to notice one quickly.
            if (!timerEnabled) {
                if (desktop_ && desktop_->Changed() && FollowMonitor(e)) return e;
                if (SDL_WaitEventTimeout(&ev, 50) && Translate(ev, e)) return e;
                continue;
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            const bool seen = WindowSeen();
            if (pacer_->Due(now, seen ? 1 : kUnseenBatch)) {
                catchingUp_ = !seen;
                // News of the monitors and of the window's visibility, once a frame: asking costs
                // system calls, and a frame is soon enough to follow them.
                if (desktop_ && desktop_->Changed() && FollowMonitor(e)) {
                    pacer_->Restart(now);
                    return e;
                }
                e.kind = TBackendEvent::Tick;
                return e;
            }
            const int wait = seen ? pacer_->WaitMs(now) : std::max(pacer_->WaitMs(now), kUnseenWaitMs);
            if (SDL_WaitEventTimeout(&ev, wait) && Translate(ev, e)) return e;
        }
    }

    void Present() override {
        if (!window_ || displayLost || lost_) return;
        if (mode_ == Mode::Direct && SDL_GetWindowSurface(window_) != direct_) {
            // Replaced since the frame was drawn: the next frame draws into the new one.
            refit_ = true;
            return;
        }
        if (mode_ != Mode::Direct && refit_) return;
        const int w = mode_ == Mode::Direct ? direct_->w : width_, h = mode_ == Mode::Direct ? direct_->h : height_;
        const bool whole = wholeNext_ || !damageTracking;
        if (whole)
            rects_.assign(1, TBandRect{0, 0, w, h});
        else if (sendStrips_)
            StripRects(tracker_.drawn, &tracker_.changed, w, h, kStripRows, kStripGap, rects_);
        else
            BandRects(tracker_.drawn, &tracker_.changed, w, h, kBandRows, rects_);
        tracker_.Sent();
        wholeNext_ = false;
        if (rects_.empty()) return;
        static_assert(sizeof(TBandRect) == sizeof(SDL_Rect), "band rectangles are handed to SDL as they are");
        const SDL_Rect* rects = reinterpret_cast<const SDL_Rect*>(rects_.data());
        const int count = static_cast<int>(rects_.size());
        switch (mode_) {
        case Mode::Direct:
            if (whole) SDL_UpdateWindowSurface(window_);
            else SDL_UpdateWindowSurfaceRects(window_, rects, count);
            break;
        case Mode::Converted:
            if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
                for (int i = 0; i < count; ++i) {
                    SDL_Rect dst = rects[i];
                    SDL_BlitSurface(ownSurface_, &rects[i], surface, &dst);
                }
                SDL_UpdateWindowSurfaceRects(window_, rects, count);
            }
            break;
        case Mode::Texture:
            for (int i = 0; i < count; ++i) {
                const SDL_Rect& r = rects[i];
                SDL_UpdateTexture(texture_, &r, pixels_.data() + static_cast<std::size_t>(r.y) * width_ + r.x, width_ * 4);
            }
            ShowTexture();
            break;
        }
    }

    bool WindowSeen() override { return !hidden_ && !(desktop_ && desktop_->Obscured()); }

    void HideWindow() override {
        if (!window_ || displayLost || lost_) return;
        {
            const AwaitingServer awaiting;
            SDL_HideWindow(window_);
        }
        // Without a window manager SDL gave our window the keyboard and nobody would give it back:
        // it would stay with no window at all.
        if (desktop_ && !desktop_->HasWindowManager()) desktop_->RestoreFocus();
    }

    void ShowMessage(const std::string& message) override {
        // Only with a window up: without one the message has already gone to standard error and a
        // box would have nowhere to appear.
        if (window_ && !displayLost && !lost_)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvelantis", message.c_str(), window_);
    }

private:
    enum class Mode {
        Direct,    // the window's own surface, in our pixel format
        Converted, // the window's own surface in another format: our buffer, converted as sent
        Texture,   // no usable window surface: our buffer, through a streaming texture
    };

    // The primary monitor: from RandR on X11, where SDL never updates it; elsewhere SDL's first
    // display, whose mode SDL gives in logical units on a scaled Wayland output, while its largest
    // mode is the output's own size in pixels.
    bool ReadMonitor(TMonitor& m) {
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

    // SDL's X11 window surface takes visuals of 15, 16, 24 and 32 bits; on others (30 bits, 8) it has
    // none.
    bool SurfaceServes() const {
        const int depth = desktop_ ? desktop_->ScreenDepth() : 24;
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    }

    // The window surface where SDL has one, in our format or converted; otherwise a renderer.
    void ChoosePresentation() {
        // Without shared memory every pixel of a rectangle crosses the connection (as over ssh):
        // send only what changed, at the price of more requests.
        sendStrips_ = useSurface_ && desktop_ && !desktop_->SharesMemory();
        if (useSurface_) {
            if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
                mode_ = surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch % 4 == 0 &&
                                !SDL_MUSTLOCK(surface)
                            ? Mode::Direct
                            : Mode::Converted;
                return;
            }
        }
        // Paced by our timer, not by the display: no vsync.
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) throw Exception(std::string("cannot show a picture on this display: ") + SDL_GetError());
        mode_ = Mode::Texture;
    }

    // Takes the window's current size in pixels: a new surface, buffer or texture, sent whole next.
    void Refit() {
        refit_ = false;
        wholeNext_ = true;
        int w = 0, h = 0;
        if (mode_ == Mode::Direct) {
            direct_ = SDL_GetWindowSurface(window_);
            if (!direct_) return;
            w = direct_->w;
            h = direct_->h;
            if (direct_->format->format != SDL_PIXELFORMAT_RGB888) {
                // Another format after a change of visual: fall back to converting.
                direct_ = nullptr;
                mode_ = Mode::Converted;
                Refit();
                return;
            }
            SDL_FillRect(direct_, nullptr, background_);
        } else if (mode_ == Mode::Converted) {
            SDL_Surface* surface = SDL_GetWindowSurface(window_);
            if (!surface) return;
            w = surface->w;
            h = surface->h;
        } else {
            if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
            if (texture_ && (w != width_ || h != height_)) {
                SDL_DestroyTexture(texture_);
                texture_ = nullptr;
            }
            if (!texture_) texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!texture_) throw Exception(std::string("cannot show a picture on this display: ") + SDL_GetError());
        }
        if (mode_ != Mode::Direct) {
            const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
            pixels_.assign(n, background_);
            width_ = w;
            height_ = h;
            if (ownSurface_) SDL_FreeSurface(ownSurface_);
            ownSurface_ = mode_ == Mode::Converted ? SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), w, h, 32, w * 4,
                                                                                         SDL_PIXELFORMAT_RGB888)
                                                   : nullptr;
        }
        // Where pixels cross the connection, single pixels marked only where a frame really changed
        // them: what is sent hugs what changed.
        tracker_.ResetWindow(w, h, sendStrips_);
        // Room for a large frame's rectangles, so that frames allocate nothing.
        rects_.reserve(sendStrips_ ? static_cast<std::size_t>(h) / kStripRows * 64 + 64
                                   : static_cast<std::size_t>(h) / kBandRows + 2);
        // The pointer arrives in the window's units; the picture is in pixels.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        pointerScaleNum_ = ww > 0 && w > 0 ? w : 1;
        pointerScaleDen_ = ww > 0 && w > 0 ? ww : 1;
        // On Wayland SDL may know the output only in logical units: a full-screen window's size in
        // pixels is the monitor's.
        if (wayland_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) && (w != monitor_.width || h != monitor_.height)) {
            monitor_.width = w;
            monitor_.height = h;
            pendingDisplayChange_ = true;
        }
    }

    void ShowTexture() {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // After the monitors changed: the pacing follows the refresh rate, the window the primary
    // monitor, and the program hears of a new size. Without a window manager nobody else would move
    // a full-screen X window.
    bool FollowMonitor(TBackendEvent& e) {
        TMonitor m;
        if (!ReadMonitor(m)) return false;
        const TMonitor was = monitor_;
        monitor_ = m;
        if (m.refreshHz != was.refreshHz) pacer_->SetRate(m.refreshHz, intervalMs_);
        const bool moved = m.x != was.x || m.y != was.y || m.width != was.width || m.height != was.height;
        if (moved && xwindow_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) && !desktop_->HasWindowManager()) {
            XMoveResizeWindow(xdisplay_, xwindow_, m.x, m.y, static_cast<unsigned>(m.width), static_cast<unsigned>(m.height));
            XFlush(xdisplay_);
        }
        if (m.width == was.width && m.height == was.height) return false;
        e.kind = TBackendEvent::DisplayChange;
        return true;
    }

    TBackendEvent Lost() {
        lost_ = true;
        TBackendEvent e;
        e.kind = TBackendEvent::Fatal;
        e.message = "lost the connection to the display";
        return e;
    }

    bool Translate(const SDL_Event& ev, TBackendEvent& out) {
        switch (ev.type) {
        case SDL_QUIT: // our signals and window closes come otherwise: the compositor is gone
            out = Lost();
            return true;
        case SDL_DISPLAYEVENT:
            // On X11 RandR tells us; elsewhere SDL's displays are kept up to date.
            return !desktop_ && FollowMonitor(out);
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.kind = TBackendEvent::CloseRequest;
                return true;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                refit_ = true;
                if (mode_ != Mode::Direct) Refit();
                if (pendingDisplayChange_) {
                    pendingDisplayChange_ = false;
                    out.kind = TBackendEvent::DisplayChange;
                    return true;
                }
                return false;
            case SDL_WINDOWEVENT_EXPOSED:
                // The display lost what was shown: send it all again.
                hidden_ = false;
                wholeNext_ = true;
                Present();
                return false;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                hidden_ = true;
                return false;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                hidden_ = false;
                return false;
            default:
                return false;
            }
        case SDL_KEYDOWN: {
            const WORD key = VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym);
            if (key == 0) return false;
            out.kind = TBackendEvent::KeyDown;
            out.key = key;
            out.shift = ModifiersFromSdl(ev.key.keysym.mod);
            return true;
        }
        case SDL_MOUSEMOTION: {
            // Each move replaces the turn (or the zoom) that the one before it set: of a run of
            // moves with the same buttons only the last counts, and a flood of them costs one.
            SDL_Event next;
            SDL_Event last = ev;
            while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                   next.type == SDL_MOUSEMOTION && next.motion.state == last.motion.state &&
                   next.motion.windowID == last.motion.windowID)
                SDL_PeepEvents(&last, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
            return TranslateMotion(last, out);
        }
        default:
            return false;
        }
    }

    // The pointer in the picture's pixels, with the buttons held and the keyboard's modifiers.
    bool TranslateMotion(const SDL_Event& ev, TBackendEvent& out) {
        out.kind = TBackendEvent::MouseMove;
        out.x = static_cast<int>(static_cast<long long>(ev.motion.x) * pointerScaleNum_ / pointerScaleDen_);
        out.y = static_cast<int>(static_cast<long long>(ev.motion.y) * pointerScaleNum_ / pointerScaleDen_);
        out.shift = ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()));
        if (ev.motion.state & SDL_BUTTON_LMASK) out.shift << ssLeft;
        if (ev.motion.state & SDL_BUTTON_RMASK) out.shift << ssRight;
        if (ev.motion.state & SDL_BUTTON_MMASK) out.shift << ssMiddle;
        return true;
    }

    bool started_ = false, x11_ = false, wayland_ = false, lost_ = false, useSurface_ = false;
    // Iconified or unmapped: nobody sees the frames.
    bool hidden_ = false;
    std::unique_ptr<TX11Desktop> desktop_;
    TMonitor monitor_;
    std::unique_ptr<TFramePacer> pacer_;
    unsigned intervalMs_ = ~0u;
    SDL_Window* window_ = nullptr;
    Display* xdisplay_ = nullptr;
    Window xwindow_ = 0;
    Mode mode_ = Mode::Direct;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint32_t background_ = 0;
    // The window surface drawn into directly, or our own buffer for the other two ways.
    SDL_Surface* direct_ = nullptr;
    std::vector<std::uint32_t> pixels_;
    SDL_Surface* ownSurface_ = nullptr;
    int width_ = 0, height_ = 0;
    // What the frames wrote since the last present, and whether everything must go (new or exposed).
    TSurfaceTracker tracker_;
    bool wholeNext_ = true, refit_ = false, pendingDisplayChange_ = false, sendStrips_ = false;
    // Running the frames that came due while the window was unseen.
    bool catchingUp_ = false;
    std::vector<TBandRect> rects_;
    long long pointerScaleNum_ = 1, pointerScaleDen_ = 1;
};

} // namespace

std::unique_ptr<TBackend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }
