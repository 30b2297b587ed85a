// The browser's backend: emscripten's html5 API and a little JavaScript of our own (WebGlue.js)
// adapted to the framework. The canvas fills the page's viewport at the device's pixels, and that
// size is the screen the program composes its picture for; a change of it (the window, full screen,
// the browser's zoom) reaches the program as a change of display. Ticks are paced by the animation
// frames at the display's measured rate divided to at most 100 a second (FrameClock.h); the order of
// events, the pacing, following the viewport, refitting and pointer moves are the shared layer's
// (WindowBackend.h). Frames go on the canvas through TCanvasPresenter. The program's loop blocks as
// on the desktop: Asyncify suspends it in Pump and the page runs meanwhile, so neither app/ nor the
// framework knows it is in a browser.
// It does not do: closing the page (an ended program leaves its last picture dimmed, with a line
// saying so), text input, more than one canvas.
#include "platform/web/WebBackend.h"

#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "platform/WindowBackend.h"
#include "platform/web/CanvasPresenter.h"
#include "platform/web/FrameClock.h"
#include "platform/web/WebGlue.h"
#include "platform/web/WebKeyMap.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kEndedLine = "The animation has ended. Reload the page to start it again.";

class WebBackend;
// The backend the page's callbacks are for; none once it is gone, and they stop.
WebBackend* current = nullptr;

class WebBackend final : public TWindowBackend {
public:
    WebBackend() { current = this; }
    ~WebBackend() override {
        current = nullptr;
        if (listening_) emscripten_html5_remove_all_event_listeners();
    }

    void Start() override {
        if (!qv_glue_bind(kCanvas)) throw Exception(std::string("the page has no canvas ") + kCanvas + " to draw on");
        TMonitor viewport;
        ReadMonitor(viewport);
        SetMonitor(viewport);
        emscripten_set_canvas_element_size(kCanvas, viewport.width, viewport.height);
        EmscriptenVisibilityChangeEvent visibility;
        if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = visibility.hidden;
        listening_ = true;
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &KeyDown);
        emscripten_set_visibilitychange_callback(this, false, &VisibilityChange);
        qv_glue_listen_pointer(&PointerMove, this);
        emscripten_request_animation_frame_loop(&AnimationFrame, this);
    }

    bool WindowSeen() override { return !hidden_; }

    // A page cannot hide its canvas: the end of the program shows on it instead.
    void HideWindow() override {}

    void ProgramEnded() override {
        if (ended_) return;
        ended_ = true;
        if (listening_) emscripten_html5_remove_all_event_listeners();
        listening_ = false;
        qv_glue_end(kEndedLine);
    }

    void ShowMessage(const std::string& message) override { qv_glue_message(message.c_str()); }

protected:
    // The canvas always fills the viewport: a page has no restored place or size to show it at.
    void OpenWindow(const TWindowSettings& settings) override {
        SetPresenter(std::make_unique<TCanvasPresenter>(kCanvas, ColorToPixel(settings.color)));
    }

    // The page's callbacks run only while the program waits here.
    void Pump(int waitMs) override {
        if (waitMs > 0) qv_glue_wait(waitMs);
    }

    // The viewport's size, looked at once a frame: the browser tells of a change of the window's size
    // but not always of the device's pixels to one (a move to another monitor).
    bool MonitorsChanged() override { return true; }

    // The viewport stands for the monitor, at the display's rate as the frames measure it.
    bool ReadMonitor(TMonitor& m) override {
        qv_glue_viewport(&m.width, &m.height);
        m.refreshHz = clock_.PacingHz();
        return true;
    }

    void PlaceWindow(const TMonitor& m) override {
        emscripten_set_canvas_element_size(kCanvas, m.width, m.height);
        RequestRefit();
    }

    std::uint64_t Now() override { return clock_.Now(); }
    std::uint64_t ClockHz() override { return clock_.CounterHz(); }

private:
    static EM_BOOL AnimationFrame(double time, void* data) {
        if (data != current) return EM_FALSE;
        WebBackend& self = *static_cast<WebBackend*>(data);
        if (self.ended_) return EM_FALSE;
        // The rate measured anew: the clock's counts changed with it, so the pacing starts afresh.
        if (self.clock_.Frame(time)) self.Pace(self.clock_.CounterHz(), self.clock_.PacingHz());
        // Every wait ends at a frame; input needs no wake of its own, as it is taken before the tick
        // of the next frame anyway.
        qv_glue_wake();
        return EM_TRUE;
    }

    static EM_BOOL KeyDown(int, const EmscriptenKeyboardEvent* key, void* data) {
        if (data != current) return EM_FALSE;
        TBackendEvent e;
        e.key = VirtualKeyFromWeb(key->code, key->key);
        if (e.key == 0) return EM_FALSE;
        e.kind = TBackendEvent::KeyDown;
        e.shift = ModifiersFromWeb(key->shiftKey, key->altKey, key->ctrlKey);
        static_cast<WebBackend*>(data)->Push(e);
        // The browser's own keys (reloading, full screen, Esc leaving full screen) keep working.
        return EM_FALSE;
    }

    static EM_BOOL VisibilityChange(int, const EmscriptenVisibilityChangeEvent* visibility, void* data) {
        if (data != current) return EM_FALSE;
        static_cast<WebBackend*>(data)->hidden_ = visibility->hidden;
        return EM_FALSE;
    }

    // buttons as PointerEvent.buttons: 1 left, 2 right, 4 middle.
    static void PointerMove(int x, int y, int buttons, int modifiers, void* data) {
        if (data != current) return;
        TPointer p;
        p.x = x;
        p.y = y;
        p.buttons = TPointer::Buttons(buttons & 1, buttons & 2, buttons & 4);
        p.modifiers = ModifiersFromWeb(modifiers & 1, modifiers & 2, modifiers & 4);
        static_cast<WebBackend*>(data)->MovePointer(p);
    }

    bool hidden_ = false, listening_ = false, ended_ = false;
    TFrameClock clock_;
};

} // namespace

std::unique_ptr<TBackend> MakeWebBackend() { return std::make_unique<WebBackend>(); }
