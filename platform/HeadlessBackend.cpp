#include "platform/HeadlessBackend.h"

THeadlessBackend::THeadlessBackend(int screenWidth, int screenHeight)
    : width_(screenWidth), height_(screenHeight) {}

void THeadlessBackend::QueueTick(long count) {
    if (count <= 0) return;
    TBackendEvent e;
    e.kind = TBackendEvent::Tick;
    queue_.push_back(Item{e, count});
}

void THeadlessBackend::QueueKey(WORD key, TShiftState shift) {
    TBackendEvent e;
    e.kind = TBackendEvent::KeyDown;
    e.key = key;
    e.shift = shift;
    queue_.push_back(Item{e, 1});
}

void THeadlessBackend::QueueMouseMove(int x, int y, TShiftState shift) {
    TBackendEvent e;
    e.kind = TBackendEvent::MouseMove;
    e.x = x;
    e.y = y;
    e.shift = shift;
    queue_.push_back(Item{e, 1});
}

void THeadlessBackend::QueueClose() {
    TBackendEvent e;
    e.kind = TBackendEvent::CloseRequest;
    queue_.push_back(Item{e, 1});
}

void THeadlessBackend::QueueFatal(const std::string& message) {
    TBackendEvent e;
    e.kind = TBackendEvent::Fatal;
    e.message = message;
    queue_.push_back(Item{e, 1});
}

void THeadlessBackend::Start() {}

void THeadlessBackend::ShowWindow(const TWindowSettings& settings) {
    settings_ = settings;
    shown_ = true;
    // A maximised window covers the screen; otherwise it has its own client size.
    const bool maximized = settings.windowState == wsMaximized;
    const int w = maximized ? width_ : settings.clientWidth;
    const int h = maximized ? height_ : settings.clientHeight;
    window_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), ColorToPixel(settings.color));
    windowWidth_ = w;
    windowHeight_ = h;
    windowTracker_.Reset(w, h);
}

TSurface THeadlessBackend::WindowSurface() {
    return TSurface{window_.data(), windowWidth_, windowHeight_, windowWidth_, &windowTracker_};
}

TBackendEvent THeadlessBackend::NextEvent(bool, unsigned) {
    if (queue_.empty()) {
        TBackendEvent close;
        close.kind = TBackendEvent::CloseRequest;
        return close;
    }
    Item& front = queue_.front();
    TBackendEvent event = front.event;
    if (--front.repeat <= 0) queue_.pop_front();
    if (event.kind == TBackendEvent::Tick) {
        ++ticks_;
        if (BeforeTick) BeforeTick(ticks_);
    }
    return event;
}

void THeadlessBackend::Present() {
    ++presents_;
    if (AfterTick) AfterTick(ticks_);
}
