#include "platform/HeadlessBackend.h"

THeadlessBackend::THeadlessBackend(int screenWidth, int screenHeight)
    : width_(screenWidth), height_(screenHeight) {
    // Nothing reads the window's pixels but the tests, after a frame: a back buffer may draw in them.
    windowTracker_.SetLends(true);
}

THeadlessBackend::~THeadlessBackend() { windowTracker_.Reclaim(); }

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

void THeadlessBackend::Start() {}

void THeadlessBackend::ShowWindow(const TWindowSettings& settings) {
    settings_ = settings;
    shown_ = true;
    // A maximised window covers the screen; otherwise it has its own client size.
    const bool maximized = settings.windowState == wsMaximized;
    SizeWindow(maximized ? width_ : settings.clientWidth, maximized ? height_ : settings.clientHeight);
}

void THeadlessBackend::SizeWindow(int width, int height) {
    windowTracker_.Reclaim();
    window_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), ColorToPixel(settings_.color));
    windowWidth_ = width;
    windowHeight_ = height;
    // The pixels were written behind the canvas's back (even at the same size and address).
    windowTracker_.ResetWindow(width, height, exactWindow_);
}

TSurface THeadlessBackend::WindowSurface() {
    return TSurface{window_.data(), windowWidth_, windowHeight_, windowWidth_, &windowTracker_};
}

void THeadlessBackend::QueueSeen(bool seen) {
    Item item{TBackendEvent(), 1};
    item.seen = seen ? 1 : 0;
    script_.push_back(item);
}

void THeadlessBackend::Pump(int) {
    if (!QueueEmpty()) return;
    while (!script_.empty() && script_.front().seen >= 0) {
        seen_ = script_.front().seen == 1;
        script_.pop_front();
    }
    if (script_.empty()) {
        TBackendEvent close;
        close.kind = TBackendEvent::CloseRequest;
        Push(close);
        return;
    }
    const Item& front = script_.front();
    if (front.event.kind == TBackendEvent::DisplayChange) sizes_.emplace_back(front.screenWidth, front.screenHeight);
    Push(front.event, front.repeat);
    script_.pop_front();
}

void THeadlessBackend::Handing(const TBackendEvent& event) {
    if (event.kind == TBackendEvent::Tick) {
        ++ticks_;
        if (BeforeTick) BeforeTick(ticks_);
    } else if (event.kind == TBackendEvent::DisplayChange && !sizes_.empty()) {
        width_ = sizes_.front().first;
        height_ = sizes_.front().second;
        sizes_.pop_front();
        // A window maximised on the monitor follows it, as a real one would.
        if (shown_ && settings_.windowState == wsMaximized) SizeWindow(width_, height_);
    }
}

void THeadlessBackend::Present() {
    if (AfterTick) AfterTick(ticks_);
}
