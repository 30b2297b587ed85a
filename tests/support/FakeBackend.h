// A made-up platform under the layer every backend shares (WindowBackend.h, QueuedBackend.h): what
// it reports, and when, is a timetable, and only waiting moves its clock; its window is memory; its
// monitor, its pointer and whether its window has taken its place are what the test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/MemoryPresenter.h"
#include "platform/WindowBackend.h"

class TFakeBackend : public TWindowBackend {
public:
    static constexpr std::uint64_t kHz = 1000000; // the clock counts microseconds
    static constexpr std::uint64_t kMs = 1000;

    explicit TFakeBackend(TRepeatedMoves repeats = TRepeatedMoves::Dropped) : TWindowBackend(repeats) {
        SetMonitor(monitor);
    }

    // The platform, as the test sets it.
    std::uint64_t now = 0;
    bool seen = true, gone = false, signalled = false;
    TMonitor monitor{0, 0, 640, 480, 60.0};
    bool monitorReadable = true, monitorsChanged = false;
    bool placed = true;
    // Where the pointer rests, while it is over the window.
    bool pointerOver = false;
    TPointer pointer;
    // Whether the window has a surface to draw in.
    bool fits = true;

    // What the layer asked of it.
    std::vector<int> waits;
    std::vector<TMonitor> placements;
    int fitsAsked = 0;

    // Runs `what` in the first Pump at or after atMs milliseconds.
    void At(std::uint64_t atMs, std::function<void()> what) { timetable_.emplace(atMs * kMs, std::move(what)); }
    // An event the platform reports as it is; x doubles as the key's code.
    void Report(std::uint64_t atMs, TBackendEvent::Kind kind, int x = 0, int y = 0, TShiftState shift = {}) {
        TBackendEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.shift = shift;
        e.key = static_cast<WORD>(x);
        At(atMs, [this, e] { Push(e); });
    }
    void ReportPointer(std::uint64_t atMs, const TPointer& p) {
        At(atMs, [this, p] { MovePointer(p); });
    }
    // The window takes another size, and says so.
    void ResizeWindow(int width, int height) {
        window_->SetSize(width, height);
        RequestRefit();
    }
    void StartPacing(double refreshHz) { Pace(kHz, refreshHz); }
    void LoseNow(const std::string& why) { Lose(why); }
    const TMemoryPresenter* Window() const { return window_; }

    void Start() override {}
    bool WindowSeen() override { return seen; }
    void HideWindow() override {}
    void ShowMessage(const std::string&) override {}

protected:
    void OpenWindow(const TWindowSettings& settings) override {
        auto window = std::make_unique<TMemoryPresenter>(ColorToPixel(settings.color));
        window->SetSize(Monitor().width, Monitor().height);
        window_ = window.get();
        SetPresenter(std::move(window));
    }
    bool FitWindow() override {
        ++fitsAsked;
        return fits && TWindowBackend::FitWindow();
    }
    void Pump(int waitMs) override {
        waits.push_back(waitMs);
        // Nothing before the wait is over: the clock runs to the first report or to the wait's end.
        auto first = timetable_.begin();
        if (first == timetable_.end() || first->first > now) {
            const std::uint64_t end = now + static_cast<std::uint64_t>(waitMs) * kMs;
            now = first != timetable_.end() && first->first < end ? first->first : end;
        }
        while (!timetable_.empty() && timetable_.begin()->first <= now) {
            const std::function<void()> what = timetable_.begin()->second;
            timetable_.erase(timetable_.begin());
            what();
        }
    }
    bool DisplayGone() override { return gone; }
    bool TakeCloseSignal() override { return std::exchange(signalled, false); }
    std::uint64_t Now() override { return now; }
    std::uint64_t ClockHz() override { return kHz; }
    bool MonitorsChanged() override { return std::exchange(monitorsChanged, false); }
    bool ReadMonitor(TMonitor& m) override {
        m = monitor;
        return monitorReadable;
    }
    void PlaceWindow(const TMonitor& m) override { placements.push_back(m); }
    bool WindowPlaced() override { return placed; }
    bool PointerNow(TPointer& p) override {
        if (pointerOver) p = pointer;
        return pointerOver;
    }

private:
    std::multimap<std::uint64_t, std::function<void()>> timetable_;
    TMemoryPresenter* window_ = nullptr;
};
