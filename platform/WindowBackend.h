// The layer every backend shares above the event queue: the window's presenter and when it is
// refitted, the monitor the window follows, pointer moves, the start of the pacing, and the
// pointer's first move once the window has taken its place. A backend answers the questions below
// about its platform; what the answers mean for the program is decided here, once.
//
// The rules:
// - ShowWindow opens the window (OpenWindow), fits the presenter, shows the form's colour (a screen
//   saver's black) until the first frame, starts the pacing at the monitor's refresh rate, and looks for the pointer.
// - Asking for the window's surface refits it when its size changed (RequestRefit) or its surface
//   was replaced (TPresenter::Stale); Present sends nothing while such a refit is pending, since the
//   frame was drawn for the old size, nor to a display that is gone.
// - News of the monitors (MonitorsChanged) has the monitor read again: the pacing follows its
//   refresh rate, the window its place (PlaceWindow), and the program hears of a new size.
// - A pointer report holds its buttons, which become the shift state. One at the place and with the
//   buttons of the last tells the form nothing new and is dropped, unless the platform hands on
//   every move itself (TRepeatedMoves::HandedOn).
// - The start-up pointer rule: reports are dropped until the window has taken its place
//   (WindowPlaced, or after a second: a window manager that keeps it smaller has the last word).
//   Then, as Windows tells a window that appears under the pointer, the form gets one move where
//   the pointer rests over the window (PointerNow), and none while it rests elsewhere. A backend
//   sees to it that its platform's word on the pointer is about the window's place by then.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Monitor.h"
#include "platform/Presenter.h"
#include "platform/QueuedBackend.h"

// A pointer report: where, in the window's pixels; the buttons held; the keyboard's modifiers.
struct TPointer {
    static constexpr unsigned kLeft = 1, kRight = 2, kMiddle = 4;
    static constexpr unsigned Buttons(bool left, bool right, bool middle) {
        return (left ? kLeft : 0) | (right ? kRight : 0) | (middle ? kMiddle : 0);
    }
    int x = 0, y = 0;
    unsigned buttons = 0;
    TShiftState modifiers;
};

enum class TRepeatedMoves { Dropped, HandedOn };

class TWindowBackend : public TQueuedBackend {
public:
    int ScreenWidth() override { return monitor_.width; }
    int ScreenHeight() override { return monitor_.height; }
    void ShowWindow(const TWindowSettings& settings) final;
    TSurface WindowSurface() final;
    void Present() override;

protected:
    explicit TWindowBackend(TRepeatedMoves repeats = TRepeatedMoves::Dropped) : repeats_(repeats) {}

    // What a backend answers about its platform.
    // Creates the window for `settings`, shows it and hands its presenter to SetPresenter.
    virtual void OpenWindow(const TWindowSettings& settings) = 0;
    // Takes the window's size now: by default the presenter's Fit. False while there is nowhere to
    // draw (then the next frame asks again).
    virtual bool FitWindow() { return presenter_->Fit(); }
    // The primary monitor as it is now; false when it cannot be read.
    virtual bool ReadMonitor(TMonitor&) { return false; }
    // Whether the monitors may have changed since last asked. Asked once a frame: cheap.
    virtual bool MonitorsChanged() { return false; }
    // The monitor moved or changed size: puts the window over it where nobody else will.
    virtual void PlaceWindow(const TMonitor&) {}
    // Counts a second of the clock that Now() reads; 0 for a backend whose ticks are pushed.
    virtual std::uint64_t ClockHz() { return 0; }
    // Whether the window has taken the place it was shown for.
    virtual bool WindowPlaced() { return true; }
    // Where the pointer rests, when over the window; false elsewhere, or when the platform cannot
    // tell until the pointer moves (then its first report is the first move).
    virtual bool PointerNow(TPointer&) { return false; }

    // What the layer does for a backend.
    // The presenter is the layer's from now on; null drops it (before its window goes).
    void SetPresenter(std::unique_ptr<TPresenter> presenter) { presenter_ = std::move(presenter); }
    TPresenter* Presenter() const { return presenter_.get(); }
    // The window changed size: the next frame refits first.
    void RequestRefit() { refit_ = true; }
    // Refits at once.
    void Refit() { refit_ = !FitWindow(); }
    // A pointer report, handed on as a pointer move under the rules above.
    void MovePointer(const TPointer& pointer);
    // The monitor was read first, or is known to have another size (a scaled output whose pixels
    // only the window's size tells): no pacing or window follows.
    void SetMonitor(const TMonitor& monitor) { monitor_ = monitor; }
    const TMonitor& Monitor() const { return monitor_; }
    // After the monitors changed: reads the monitor, follows it, and true with `e` a DisplayChange
    // when its size changed.
    bool FollowMonitor(TBackendEvent& e);

    bool MonitorNews(TBackendEvent& e) final { return MonitorsChanged() && FollowMonitor(e); }
    void Pumped() final {
        if (shown_ && !settled_) Settle();
    }

private:
    // Puts the frame on the screen unless a refit is pending or the display is gone.
    void Send();
    // The start-up pointer rule: done once the first move was decided.
    void Settle();

    TRepeatedMoves repeats_;
    std::unique_ptr<TPresenter> presenter_;
    TMonitor monitor_;
    bool refit_ = false;
    bool shown_ = false, settled_ = false;
    std::uint64_t shownAt_ = 0;
    bool moved_ = false;
    TBackendEvent lastMove_;
};
