/*
 * Plays a script of events against a window held in memory. The Queue calls append to script_,
 * Pump moves one item at a time into the event queue once that is empty, and Handing applies what
 * an event brings, such as a new monitor size. Sizes wait in sizes_, in the order of their events.
 */
#include "platform/HeadlessBackend.h"

THeadlessBackend::THeadlessBackend(int screenWidth, int screenHeight) {
    TMonitor screen;
    screen.width = screenWidth;
    screen.height = screenHeight;
    SetMonitor(screen);
}

void THeadlessBackend::QueueTick(long count) {
    if (count <= 0) return;
    TBackendEvent e;
    e.kind = TBackendEvent::Tick;
    script_.push_back(Item{e, count});
}

void THeadlessBackend::QueueKey(WORD key, TShiftState shift) {
    TBackendEvent e;
    e.kind = TBackendEvent::KeyDown;
    e.key = key;
    e.shift = shift;
    script_.push_back(Item{e, 1});
}

void THeadlessBackend::QueueMouseMove(int x, int y, TShiftState shift) {
    TBackendEvent e;
    e.kind = TBackendEvent::MouseMove;
    e.x = x;
    e.y = y;
    e.shift = shift;
    script_.push_back(Item{e, 1});
}

void THeadlessBackend::QueueScreenSize(int width, int height) {
    TBackendEvent e;
    e.kind = TBackendEvent::DisplayChange;
    script_.push_back(Item{e, 1, width, height});
}

void THeadlessBackend::QueueFatal(const std::string& message) {
    TBackendEvent e;
    e.kind = TBackendEvent::Fatal;
    e.message = message;
    script_.push_back(Item{e, 1});
}

void THeadlessBackend::OpenWindow(const TWindowSettings& settings) {
    settings_ = settings;
    shown_ = true;
    auto window = std::make_unique<TMemoryPresenter>(ColorToPixel(settings.color));
    window->SetExact(exactWindow_);
    window->SetResendAtRest(resendAtRest_);
    // SetPresenter takes ownership, so the plain pointer is taken before the move and is good only
    // while that presenter lives.
    window_ = window.get();
    SetPresenter(std::move(window));
    SizeWindow();
}

void THeadlessBackend::SizeWindow() {
    // A maximised window covers the screen; otherwise it has its own client size.
    const bool maximized = settings_.windowState == wsMaximized;
    window_->SetSize(maximized ? Monitor().width : settings_.clientWidth, maximized ? Monitor().height : settings_.clientHeight);
}

const std::vector<std::uint32_t>& THeadlessBackend::WindowPixels() const {
    // Before a window opens there is still a vector to refer to, an empty one that outlives the
    // call.
    static const std::vector<std::uint32_t> none;
    return window_ ? window_->Pixels() : none;
}

void THeadlessBackend::QueueSeen(bool seen) {
    Item item{TBackendEvent(), 1};
    item.seen = seen ? 1 : 0;
    script_.push_back(item);
}

void THeadlessBackend::Pump(int) {
    if (!QueueEmpty()) return;
    // Visibility items never become events. After QueueTick(3) and QueueSeen(false), seen_ changes
    // only when the three ticks have left the queue.
    while (!script_.empty() && script_.front().seen >= 0) {
        seen_ = script_.front().seen == 1;
        script_.pop_front();
    }
    if (script_.empty()) {
        Push(TBackendEvent::CloseRequest);
        return;
    }
    const Item& front = script_.front();
    // The size is set aside, not applied: the monitor keeps its old one until Handing takes the
    // event.
    if (front.event.kind == TBackendEvent::DisplayChange) sizes_.emplace_back(front.screenWidth, front.screenHeight);
    Push(front.event, front.repeat);
    // front refers into script_, so the item is dropped only after its last use.
    script_.pop_front();
}

void THeadlessBackend::Handing(const TBackendEvent& event) {
    if (event.kind == TBackendEvent::Tick) {
        ++ticks_;
        if (BeforeTick) BeforeTick(ticks_);
    } else if (event.kind == TBackendEvent::DisplayChange && !sizes_.empty()) {
        TMonitor screen;
        screen.width = sizes_.front().first;
        screen.height = sizes_.front().second;
        sizes_.pop_front();
        // Must precede SizeWindow, which reads the size from Monitor().
        SetMonitor(screen);
        // A window maximised on the monitor follows it, as a real one would: with new pixels, even
        // at the same size.
        if (shown_ && settings_.windowState == wsMaximized) {
            SizeWindow();
            Refit();
        }
    }
}

void THeadlessBackend::Present() {
    TWindowBackend::Present();
    // Runs after the base has presented, with the number BeforeTick got. TApplication skips
    // Present while WindowSeen is false, so those ticks bring no AfterTick.
    if (AfterTick) AfterTick(ticks_);
}
