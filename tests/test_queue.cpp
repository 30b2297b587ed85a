// The order in which every backend hands events to the program, on a made-up platform with a
// made-up clock: what the platform reports, and when, is a timetable; waiting moves the clock.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/QueuedBackend.h"

namespace {

constexpr std::uint64_t kHz = 1000000; // the clock counts microseconds
constexpr std::uint64_t ms = 1000;

class TFakePlatform : public TQueuedBackend {
public:
    // What the platform reports at a time (in microseconds): pushed by the next Pump at or after it.
    std::multimap<std::uint64_t, TBackendEvent> timetable;
    std::uint64_t now = 0;
    bool seen = true, gone = false, signalled = false, monitorsChanged = false;
    std::vector<int> waits; // every wait the queue asked the platform for

    void StartPacing(double refreshHz) { Pace(kHz, refreshHz); }
    void Report(std::uint64_t atMs, TBackendEvent::Kind kind, int x = 0, int y = 0, TShiftState shift = {}) {
        TBackendEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.shift = shift;
        e.key = static_cast<WORD>(x);
        timetable.emplace(atMs * ms, e);
    }
    void LoseNow(const std::string& why) { Lose(why); }

    void Start() override {}
    int ScreenWidth() override { return 640; }
    int ScreenHeight() override { return 480; }
    void ShowWindow(const TWindowSettings&) override {}
    TSurface WindowSurface() override { return TSurface{}; }
    void Present() override {}
    bool WindowSeen() override { return seen; }
    void HideWindow() override {}
    void ShowMessage(const std::string&) override {}

protected:
    void Pump(int waitMs) override {
        waits.push_back(waitMs);
        // Nothing before the wait is over: the clock runs to the first report or to the wait's end.
        auto first = timetable.begin();
        if (first == timetable.end() || first->first > now) {
            const std::uint64_t end = now + static_cast<std::uint64_t>(waitMs) * ms;
            now = first != timetable.end() && first->first < end ? first->first : end;
        }
        while (!timetable.empty() && timetable.begin()->first <= now) {
            Push(timetable.begin()->second);
            timetable.erase(timetable.begin());
        }
    }
    bool DisplayGone() override { return gone; }
    bool TakeCloseSignal() override {
        const bool s = signalled;
        signalled = false;
        return s;
    }
    bool MonitorNews(TBackendEvent& e) override {
        if (!monitorsChanged) return false;
        monitorsChanged = false;
        e.kind = TBackendEvent::DisplayChange;
        return true;
    }
    std::uint64_t Now() override { return now; }
};

// One letter an event: T tick, K key, M move, C close, D display change, F fatal.
char Letter(const TBackendEvent& e) {
    switch (e.kind) {
    case TBackendEvent::Tick: return 'T';
    case TBackendEvent::KeyDown: return 'K';
    case TBackendEvent::MouseMove: return 'M';
    case TBackendEvent::CloseRequest: return 'C';
    case TBackendEvent::DisplayChange: return 'D';
    case TBackendEvent::Fatal: return 'F';
    }
    return '?';
}

std::string Take(TFakePlatform& p, int n, bool timerEnabled = true) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Letter(p.NextEvent(timerEnabled, 1));
    return s;
}

TEST(EventQueue, ALostDisplayAndASignalGoBeforeQueuedInput) {
    TFakePlatform p;
    p.StartPacing(60);
    for (int i = 0; i < 3; ++i) p.Report(0, TBackendEvent::KeyDown, 49);
    EXPECT_EQ(Take(p, 1), "K"); // the platform's queue is read
    p.signalled = true;
    EXPECT_EQ(Take(p, 2), "CK");
    p.gone = true;
    const TBackendEvent lost = p.NextEvent(true, 1);
    EXPECT_EQ(lost.kind, TBackendEvent::Fatal);
    EXPECT_EQ(lost.message, "lost the connection to the display");
    // Once lost, always lost: the key still queued is never handed out.
    p.gone = false;
    EXPECT_EQ(Take(p, 3), "FFF");
}

TEST(EventQueue, APlatformThatLosesItsDisplayNamesWhy) {
    TFakePlatform p;
    p.Report(0, TBackendEvent::KeyDown, 49);
    p.LoseNow("the compositor went away");
    const TBackendEvent e = p.NextEvent(false, 1);
    EXPECT_EQ(e.kind, TBackendEvent::Fatal);
    EXPECT_EQ(e.message, "the compositor went away");
}

TEST(EventQueue, InputThatCameMeanwhileGoesBeforeTheDueTick) {
    TFakePlatform p;
    p.StartPacing(50); // a tick every 20 ms, the first at once
    p.Report(0, TBackendEvent::KeyDown, 51);
    p.Report(5, TBackendEvent::KeyDown, 52);
    p.Report(30, TBackendEvent::KeyDown, 53);
    p.Report(30, TBackendEvent::KeyDown, 27);
    // At 0 the key, then the due tick; the key at 5 wakes the wait; the tick at 20; at 30 two keys
    // before the tick due at 40.
    EXPECT_EQ(Take(p, 7), "KTKTKKT");
    EXPECT_EQ(p.now, 40 * ms);
}

TEST(EventQueue, ARunOfMovesWithTheSameButtonsCountsAsItsLast) {
    TFakePlatform p;
    const TShiftState left = TShiftState() << ssLeft;
    p.Report(0, TBackendEvent::MouseMove, 1, 1);
    p.Report(0, TBackendEvent::MouseMove, 2, 2);
    p.Report(0, TBackendEvent::MouseMove, 3, 3);
    p.Report(0, TBackendEvent::MouseMove, 4, 4, left);
    p.Report(0, TBackendEvent::MouseMove, 5, 5, left);
    p.Report(0, TBackendEvent::KeyDown, 49);
    p.Report(0, TBackendEvent::MouseMove, 6, 6);
    std::vector<std::pair<int, int>> moves;
    std::string order;
    for (int i = 0; i < 4; ++i) {
        const TBackendEvent e = p.NextEvent(false, 1);
        order += Letter(e);
        if (e.kind == TBackendEvent::MouseMove) moves.emplace_back(e.x, e.y);
    }
    EXPECT_EQ(order, "MMKM");
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{3, 3}, {5, 5}, {6, 6}}));
}

TEST(EventQueue, TicksComeAtTheRefreshRateDividedToAtMostAHundredASecond) {
    struct Case {
        double refreshHz;
        unsigned intervalMs;
        int perSecond;
    };
    const Case cases[] = {{60, 1, 60}, {100, 1, 100}, {144, 1, 72}, {240, 1, 80}, {0, 1, 60}, {60, 50, 20}};
    for (const Case& c : cases) {
        TFakePlatform p;
        p.StartPacing(c.refreshHz);
        int ticks = 0;
        while (p.now < 1000 * ms)
            if (p.NextEvent(true, c.intervalMs).kind == TBackendEvent::Tick) ++ticks;
        EXPECT_NEAR(ticks, c.perSecond, 1) << c.refreshHz << " Hz, " << c.intervalMs << " ms";
    }
}

TEST(EventQueue, WithTheTimerOffThereAreNoTicksAndTheWaitsStayShort) {
    TFakePlatform p;
    p.StartPacing(60);
    p.Report(500, TBackendEvent::KeyDown, 49);
    EXPECT_EQ(Take(p, 1, false), "K");
    EXPECT_EQ(p.now, 500 * ms);
    for (int w : p.waits) EXPECT_LE(w, TQueuedBackend::kIdleWaitMs);
    // A signal is noticed within one short wait.
    p.signalled = true;
    EXPECT_EQ(Take(p, 1, false), "C");
}

TEST(EventQueue, UnseenTheLoopWakesSeldomAndRunsTheFramesDueInABatch) {
    TFakePlatform p;
    p.StartPacing(100); // a tick every 10 ms
    p.seen = false;
    std::vector<std::uint64_t> tickTimes;
    while (p.now < 1000 * ms)
        if (p.NextEvent(true, 1).kind == TBackendEvent::Tick) tickTimes.push_back(p.now);
    // Every frame still runs (the picture turns on), ten at a time every 100 ms.
    EXPECT_NEAR(static_cast<double>(tickTimes.size()), 100.0, 10.0);
    std::map<std::uint64_t, int> batches;
    for (std::uint64_t t : tickTimes) ++batches[t];
    for (const auto& b : batches) EXPECT_LE(b.second, TQueuedBackend::kUnseenBatch) << "at " << b.first;
    EXPECT_LE(batches.size(), 12u);
    for (int w : p.waits) EXPECT_TRUE(w == 0 || w >= TQueuedBackend::kUnseenWaitMs) << w;
    // Seen again: the frames still due, then a tick every 10 ms.
    p.seen = true;
    const std::uint64_t from = p.now + 100 * ms;
    while (p.now < from) p.NextEvent(true, 1);
    int ticks = 0;
    while (p.now < from + 100 * ms)
        if (p.NextEvent(true, 1).kind == TBackendEvent::Tick) ++ticks;
    EXPECT_NEAR(ticks, 10, 1);
}

TEST(EventQueue, NewsOfTheMonitorsTakesTheDueTicksPlaceAndRestartsThePacing) {
    TFakePlatform p;
    p.StartPacing(50);
    EXPECT_EQ(Take(p, 1), "T");
    p.monitorsChanged = true;
    EXPECT_EQ(Take(p, 1), "D");
    EXPECT_EQ(p.now, 20 * ms);
    // The next tick comes at once after the news, then every 20 ms again.
    EXPECT_EQ(Take(p, 2), "TT");
    EXPECT_EQ(p.now, 40 * ms);
}

TEST(EventQueue, TicksPushedByTheBackendRepeatInOrderWithInput) {
    // The headless way: no clock, ticks queued with the input.
    TFakePlatform p;
    TBackendEvent tick;
    tick.kind = TBackendEvent::Tick;
    p.timetable.emplace(0, tick);
    p.Report(0, TBackendEvent::KeyDown, 49);
    EXPECT_EQ(Take(p, 2, false), "TK");
}

} // namespace
