#include "platform/SdlBackend.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Xlib ends the process on a lost connection with several lines of its own and exit(1); say it in
// one line instead. Nothing can be drawn or released through a dead connection, so leave at once.
int DisplayLost(Display*) {
    static const char line[] = "Quorvelantis: lost the connection to the display\n";
    const ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
    (void)ignored;
    _exit(1);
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

// Windows virtual-key codes: the program's handlers speak them.
WORD VirtualKey(const SDL_Keysym& k) {
    const SDL_Scancode sc = k.scancode;
    // The main-row digits by position, as on Windows whatever the layout.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return WORD('1' + (sc - SDL_SCANCODE_1));
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return WORD(0x61 + (sc - SDL_SCANCODE_KP_1));
    if (sc == SDL_SCANCODE_KP_0) return 0x60;
    const SDL_Keycode kc = k.sym;
    if (kc >= SDLK_a && kc <= SDLK_z) return WORD('A' + (kc - SDLK_a));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return WORD(0x70 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_ESCAPE: return 0x1B;
    case SDL_SCANCODE_BACKSPACE: return 0x08;
    case SDL_SCANCODE_TAB: return 0x09;
    case SDL_SCANCODE_RETURN: return 0x0D;
    case SDL_SCANCODE_KP_ENTER: return 0x0D;
    case SDL_SCANCODE_SPACE: return 0x20;
    case SDL_SCANCODE_PAGEUP: return 0x21;
    case SDL_SCANCODE_PAGEDOWN: return 0x22;
    case SDL_SCANCODE_END: return 0x23;
    case SDL_SCANCODE_HOME: return 0x24;
    case SDL_SCANCODE_LEFT: return 0x25;
    case SDL_SCANCODE_UP: return 0x26;
    case SDL_SCANCODE_RIGHT: return 0x27;
    case SDL_SCANCODE_DOWN: return 0x28;
    case SDL_SCANCODE_INSERT: return 0x2D;
    case SDL_SCANCODE_DELETE: return 0x2E;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return 0x10;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 0x11;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 0x12;
    case SDL_SCANCODE_PAUSE: return 0x13;
    case SDL_SCANCODE_CAPSLOCK: return 0x14;
    case SDL_SCANCODE_LGUI: return 0x5B;
    case SDL_SCANCODE_RGUI: return 0x5C;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;
    case SDL_SCANCODE_KP_PLUS: return 0x6B;
    case SDL_SCANCODE_KP_MINUS: return 0x6D;
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x90;
    case SDL_SCANCODE_SCROLLLOCK: return 0x91;
    case SDL_SCANCODE_SEMICOLON: return 0xBA;
    case SDL_SCANCODE_EQUALS: return 0xBB;
    case SDL_SCANCODE_COMMA: return 0xBC;
    case SDL_SCANCODE_MINUS: return 0xBD;
    case SDL_SCANCODE_PERIOD: return 0xBE;
    case SDL_SCANCODE_SLASH: return 0xBF;
    case SDL_SCANCODE_GRAVE: return 0xC0;
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;
    case SDL_SCANCODE_BACKSLASH: return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;
    default: return 0;
    }
}

TShiftState Modifiers(Uint16 mod) {
    TShiftState s;
    if (mod & KMOD_SHIFT) s << ssShift;
    if (mod & KMOD_ALT) s << ssAlt;
    if (mod & KMOD_CTRL) s << ssCtrl;
    return s;
}

class SdlBackend final : public TBackend {
public:
    ~SdlBackend() override {
        if (window_) SDL_DestroyWindow(window_);
        if (started_) SDL_Quit();
    }

    void Start() override {
        const bool driverChosen = EnvSet("SDL_VIDEODRIVER");
        const bool x11 = EnvSet("DISPLAY"), wayland = EnvSet("WAYLAND_DISPLAY");
        if (!driverChosen && !x11 && !wayland)
            throw Exception("no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set");
        // Only the kind of display the environment names: trying the others would print their
        // own complaints before ours.
        if (!driverChosen && x11 != wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window surface is written straight by the CPU; going through a GL texture would only
        // add a copy, and with a software GL it costs far more than the frame itself.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        // Before SDL starts: SDL chains to the handler it finds and puts it back when it quits,
        // just as its last requests' errors come in.
        if (x11) XSetErrorHandler(IgnoreXError);
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            throw Exception(std::string("cannot open the display: ") + SDL_GetError());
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
        if (name == "x11") XSetIOErrorHandler(DisplayLost);
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
            screenW_ = mode.w;
            screenH_ = mode.h;
            if (mode.refresh_rate > 0) refreshHz_ = mode.refresh_rate;
        } else {
            SDL_Rect r;
            if (SDL_GetDisplayBounds(0, &r) != 0) throw Exception(std::string("cannot read the display size: ") + SDL_GetError());
            screenW_ = r.w;
            screenH_ = r.h;
        }
    }

    int ScreenWidth() override { return screenW_; }
    int ScreenHeight() override { return screenH_; }

    void ShowWindow(const TWindowSettings& settings) override {
        int x = settings.left, y = settings.top, w = settings.clientWidth, h = settings.clientHeight;
        if (settings.windowState == wsMaximized) x = 0, y = 0, w = screenW_, h = screenH_;
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (settings.borderStyle == bsNone) flags |= SDL_WINDOW_BORDERLESS;
        window_ = SDL_CreateWindow(settings.caption.c_str(), x, y, std::max(w, 1), std::max(h, 1), flags);
        if (!window_) throw Exception(std::string("cannot create the window: ") + SDL_GetError());
        if (settings.icon) {
            std::vector<std::uint32_t> copy(settings.icon, settings.icon + 32 * 32);
            if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), 32, 32, 32, 32 * 4,
                                                                       SDL_PIXELFORMAT_ARGB8888)) {
                SDL_SetWindowIcon(window_, icon);
                SDL_FreeSurface(icon);
            }
        }
        background_ = ColorToPixel(settings.color);
        SDL_RaiseWindow(window_);
        // The window shows the form's colour until the first frame.
        if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, (background_ >> 16) & 0xFF,
                                                      (background_ >> 8) & 0xFF, background_ & 0xFF));
            SDL_UpdateWindowSurface(window_);
        }
        nextTick_ = SDL_GetPerformanceCounter();
    }

    // The form draws straight into the window's own surface (shared memory with the X server where
    // it can), so a frame is copied once, from the back buffer. SDL replaces that surface when the
    // window changes size; the application asks for it again before every frame.
    TSurface WindowSurface() override {
        SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
        if (!surface) return TSurface{};
        if (surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch % 4 == 0 && !SDL_MUSTLOCK(surface)) {
            if (surface != direct_) {
                direct_ = surface;
                tracker_.Reset(surface->w, surface->h);
                // Rectangles for at most every band of rows, reserved so that frames allocate nothing.
                rects_.reserve(static_cast<std::size_t>(surface->h) / kBandRows + 2);
                wholeNext_ = true;
            }
            return TSurface{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4,
                            &tracker_};
        }
        // Any other pixel format: a buffer of our own, converted whole when presented.
        direct_ = nullptr;
        const std::size_t n = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h);
        if (pixels_.size() != n) {
            pixels_.assign(n, background_);
            ownTracker_.Reset(surface->w, surface->h);
        }
        width_ = surface->w;
        height_ = surface->h;
        return TSurface{pixels_.data(), width_, height_, width_, &ownTracker_};
    }

    TBackendEvent NextEvent(bool timerEnabled, unsigned intervalMs) override {
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        // Never faster than the display refreshes, whatever the timer asks for.
        const double periodMs = std::max<double>(intervalMs, 1000.0 / refreshHz_);
        const Uint64 period = static_cast<Uint64>(periodMs * freq / 1000.0);
        for (;;) {
            SDL_Event ev;
            TBackendEvent e;
            // Input that came meanwhile goes first; it is cheap and never starves the frames.
            while (SDL_PollEvent(&ev))
                if (Translate(ev, e)) return e;
            if (closeSignalled) {
                closeSignalled = 0;
                e.kind = TBackendEvent::CloseRequest;
                return e;
            }
            // A signal does not wake the wait, so waits are short enough to notice one quickly.
            if (!timerEnabled) {
                if (SDL_WaitEventTimeout(&ev, 50) && Translate(ev, e)) return e;
                continue;
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            if (now >= nextTick_) {
                // Behind by more than a frame (a stall): start afresh rather than catch up.
                nextTick_ = now - nextTick_ > period ? now + period : nextTick_ + period;
                e.kind = TBackendEvent::Tick;
                return e;
            }
            const double waitMs = static_cast<double>(nextTick_ - now) * 1000.0 / freq;
            if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::ceil(waitMs))) && Translate(ev, e)) return e;
        }
    }

    void Present() override {
        if (!window_) return;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        if (surface != direct_) {
            // Our own buffer, when it matches the window: converted and sent whole.
            if (direct_ == nullptr && !pixels_.empty() && surface->w == width_ && surface->h == height_) {
                if (SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), width_, height_, 32,
                                                                          width_ * 4, SDL_PIXELFORMAT_RGB888)) {
                    SDL_BlitSurface(src, nullptr, surface, nullptr);
                    SDL_FreeSurface(src);
                }
                SDL_UpdateWindowSurface(window_);
            }
            // Otherwise the surface was replaced since the frame was drawn: the next frame draws
            // into the new one.
            return;
        }
        if (wholeNext_ || !damageTracking) {
            SDL_UpdateWindowSurface(window_);
        } else {
            // Only the tiles written since the last frame, sent in bands of rows, one rectangle
            // each: few requests, little more than what changed.
            rects_.clear();
            int band = -1;
            tracker_.drawn.ForEachRun(surface->w, surface->h, &tracker_.changed, [&](int x0, int y0, int x1, int y1) {
                if (y0 / kBandRows != band) {
                    band = y0 / kBandRows;
                    rects_.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
                } else {
                    SDL_Rect& r = rects_.back();
                    const int left = std::min(r.x, x0), right = std::max(r.x + r.w, x1);
                    r.x = left, r.w = right - left, r.h = y1 - r.y;
                }
            });
            if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
        }
        tracker_.drawn.Clear();
        tracker_.changed.Clear();
        wholeNext_ = false;
    }

    void HideWindow() override {
        if (window_) SDL_HideWindow(window_);
    }

    void ShowMessage(const std::string& message) override {
        // Only with a window up: without one the message has already gone to standard error and a
        // box would have nowhere to appear.
        if (window_) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvelantis", message.c_str(), window_);
    }

private:
    bool Translate(const SDL_Event& ev, TBackendEvent& out) {
        switch (ev.type) {
        case SDL_QUIT: // also SIGINT and SIGTERM
            out.kind = TBackendEvent::CloseRequest;
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.kind = TBackendEvent::CloseRequest;
                return true;
            }
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                wholeNext_ = true;
                Present();
            }
            return false;
        case SDL_KEYDOWN: {
            const WORD key = VirtualKey(ev.key.keysym);
            if (key == 0) return false;
            out.kind = TBackendEvent::KeyDown;
            out.key = key;
            out.shift = Modifiers(ev.key.keysym.mod);
            return true;
        }
        case SDL_MOUSEMOTION: {
            out.kind = TBackendEvent::MouseMove;
            out.x = ev.motion.x;
            out.y = ev.motion.y;
            out.shift = Modifiers(static_cast<Uint16>(SDL_GetModState()));
            if (ev.motion.state & SDL_BUTTON_LMASK) out.shift << ssLeft;
            if (ev.motion.state & SDL_BUTTON_RMASK) out.shift << ssRight;
            if (ev.motion.state & SDL_BUTTON_MMASK) out.shift << ssMiddle;
            return true;
        }
        default:
            return false;
        }
    }

    bool started_ = false;
    SDL_Window* window_ = nullptr;
    int screenW_ = 0, screenH_ = 0, refreshHz_ = 60;
    int width_ = 0, height_ = 0;
    std::uint32_t background_ = 0;
    // The window surface the form draws into, what it wrote there since the last present, and
    // whether the surface must be sent whole (new or exposed).
    const SDL_Surface* direct_ = nullptr;
    TSurfaceTracker tracker_;
    bool wholeNext_ = true;
    static constexpr int kBandRows = 32;
    // Our own buffer for window surfaces of another pixel format.
    std::vector<std::uint32_t> pixels_;
    TSurfaceTracker ownTracker_;
    std::vector<SDL_Rect> rects_;
    Uint64 nextTick_ = 0;
};

} // namespace

std::unique_ptr<TBackend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }
