#include "platform/WindowBackend.h"

void TWindowBackend::ShowWindow(const TWindowSettings& settings) {
    // A screen saver takes over a screen that was going dark: black, not the form's colour, until
    // its first frame.
    TWindowSettings shown = settings;
    if (TurnsByItself()) shown.color = clBlack;
    OpenWindow(shown);
    // The window shows the form's colour until the first frame.
    if (presenter_) {
        Refit();
        Send();
    }
    if (const std::uint64_t hz = ClockHz()) Pace(hz, monitor_.refreshHz);
    shown_ = true;
    shownAt_ = Now();
    Settle();
}

TSurface TWindowBackend::WindowSurface() {
    if (!presenter_) return TSurface{};
    if (refit_ || presenter_->Stale()) Refit();
    return refit_ ? TSurface{} : presenter_->Surface();
}

void TWindowBackend::Present() { Send(); }

void TWindowBackend::Send() {
    if (!presenter_ || IsLost() || DisplayGone()) return;
    // Replaced or resized since the frame was drawn: the next frame draws into the new one.
    if (refit_ || presenter_->Stale()) {
        refit_ = true;
        return;
    }
    presenter_->Present();
}

void TWindowBackend::MovePointer(const TPointer& pointer) {
    if (!settled_) return;
    TBackendEvent e;
    e.kind = TBackendEvent::MouseMove;
    e.x = pointer.x;
    e.y = pointer.y;
    e.shift = pointer.modifiers;
    if (pointer.buttons & TPointer::kLeft) e.shift << ssLeft;
    if (pointer.buttons & TPointer::kRight) e.shift << ssRight;
    if (pointer.buttons & TPointer::kMiddle) e.shift << ssMiddle;
    // A move to where the pointer already was, with the same buttons, tells the form nothing new.
    if (repeats_ == TRepeatedMoves::Dropped && moved_ && e.x == lastMove_.x && e.y == lastMove_.y &&
        e.shift == lastMove_.shift)
        return;
    moved_ = true;
    lastMove_ = e;
    Push(e);
}

bool TWindowBackend::FollowMonitor(TBackendEvent& e) {
    TMonitor m;
    if (!ReadMonitor(m)) return false;
    const TMonitor was = monitor_;
    monitor_ = m;
    if (m.refreshHz != was.refreshHz) SetRefreshRate(m.refreshHz);
    if (m.x != was.x || m.y != was.y || m.width != was.width || m.height != was.height) PlaceWindow(m);
    if (m.width == was.width && m.height == was.height) return false;
    e.kind = TBackendEvent::DisplayChange;
    return true;
}

void TWindowBackend::Settle() {
    const std::uint64_t since = Now() - shownAt_, second = ClockHz();
    // A window manager that keeps the window smaller: after a second, it is where it stays.
    if (!WindowPlaced() && since < second) return;
    settled_ = true;
    TPointer pointer;
    if (PointerNow(pointer)) MovePointer(pointer);
}
