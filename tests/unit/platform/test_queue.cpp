// The layer every backend shares, on a made-up platform with a made-up clock (FakeBackend.h): the
// order in which events reach the program, the pacing of ticks, and the rules of the window layer
// (pointer moves, the pointer's first move, following the monitor, refitting).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FakeBackend.h"
#include "platform/Graphics.h"
#include "platform/SaverMotion.h"

namespace {

constexpr std::uint64_t ms = TFakeBackend::kMs;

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

std::string Take(TFakeBackend& p, int n, bool timerEnabled = true) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Letter(p.NextEvent(timerEnabled, 1));
    return s;
}

TEST(EventQueue, ALostDisplayAndASignalGoBeforeQueuedInput) {
    TFakeBackend p;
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
    TFakeBackend p;
    p.Report(0, TBackendEvent::KeyDown, 49);
    p.LoseNow("the compositor went away");
    const TBackendEvent e = p.NextEvent(false, 1);
    EXPECT_EQ(e.kind, TBackendEvent::Fatal);
    EXPECT_EQ(e.message, "the compositor went away");
}

TEST(EventQueue, InputThatCameMeanwhileGoesBeforeTheDueTick) {
    TFakeBackend p;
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
    TFakeBackend p;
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
        TFakeBackend p;
        p.StartPacing(c.refreshHz);
        int ticks = 0;
        while (p.now < 1000 * ms)
            if (p.NextEvent(true, c.intervalMs).kind == TBackendEvent::Tick) ++ticks;
        EXPECT_NEAR(ticks, c.perSecond, 1) << c.refreshHz << " Hz, " << c.intervalMs << " ms";
    }
}

TEST(EventQueue, WithTheTimerOffThereAreNoTicksAndTheWaitsStayShort) {
    TFakeBackend p;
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
    TFakeBackend p;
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
    TFakeBackend p;
    p.StartPacing(50);
    EXPECT_EQ(Take(p, 1), "T");
    p.monitor.width = 800;
    p.monitorsChanged = true;
    EXPECT_EQ(Take(p, 1), "D");
    EXPECT_EQ(p.now, 20 * ms);
    // The next tick comes at once after the news, then every 20 ms again.
    EXPECT_EQ(Take(p, 2), "TT");
    EXPECT_EQ(p.now, 40 * ms);
}

TEST(EventQueue, TicksPushedByTheBackendRepeatInOrderWithInput) {
    // The headless way: no clock, ticks queued with the input.
    TFakeBackend p;
    p.Report(0, TBackendEvent::Tick);
    p.Report(0, TBackendEvent::KeyDown, 49);
    EXPECT_EQ(Take(p, 2, false), "TK");
}

// What the window layer is shown: a maximised window in a colour of its own.
TWindowSettings Maximised() {
    TWindowSettings settings;
    settings.windowState = wsMaximized;
    settings.color = clNavy;
    return settings;
}

TPointer At(int x, int y, unsigned buttons = 0, TShiftState modifiers = {}) {
    TPointer p;
    p.x = x;
    p.y = y;
    p.buttons = buttons;
    p.modifiers = modifiers;
    return p;
}

// A move as "x,y@ms" and the letters of its shift state (S shift, L left, R right, M middle).
std::string Describe(const TBackendEvent& e, std::uint64_t nowUs) {
    std::string s = std::to_string(e.x) + "," + std::to_string(e.y) + "@" + std::to_string(nowUs / ms);
    const std::pair<TShiftStateElement, char> letters[] = {{ssShift, 'S'}, {ssLeft, 'L'}, {ssRight, 'R'}, {ssMiddle, 'M'}};
    for (const auto& l : letters)
        if (e.shift.Contains(l.first)) s += l.second;
    return s;
}

// The moves handed to the program, with the timer off, until a key comes.
std::vector<std::string> MovesUntilKey(TFakeBackend& p) {
    std::vector<std::string> moves;
    for (;;) {
        const TBackendEvent e = p.NextEvent(false, 1);
        if (e.kind == TBackendEvent::KeyDown) return moves;
        if (e.kind == TBackendEvent::MouseMove) moves.push_back(Describe(e, p.now));
    }
}

TEST(WindowLayer, PointerButtonsBecomeTheShiftStateAndARepeatedMoveIsDropped) {
    const TShiftState shift = TShiftState() << ssShift;
    const TPointer reports[] = {
        At(10, 20, TPointer::kLeft, shift), At(10, 20, TPointer::kLeft, shift), // the same again
        At(10, 20, TPointer::kRight | TPointer::kMiddle), At(11, 20, TPointer::kRight | TPointer::kMiddle),
        At(11, 20), At(11, 20),
    };
    for (const TRepeatedMoves repeats : {TRepeatedMoves::Dropped, TRepeatedMoves::HandedOn}) {
        TFakeBackend p(repeats);
        for (int i = 0; i < 6; ++i) p.ReportPointer(10 * (i + 1), reports[i]);
        p.Report(100, TBackendEvent::KeyDown, 49);
        p.ShowWindow(Maximised());
        if (repeats == TRepeatedMoves::Dropped)
            EXPECT_EQ(MovesUntilKey(p), (std::vector<std::string>{"10,20@10SL", "10,20@30RM", "11,20@40RM", "11,20@50"}));
        else
            EXPECT_EQ(MovesUntilKey(p), (std::vector<std::string>{"10,20@10SL", "10,20@20SL", "10,20@30RM", "11,20@40RM",
                                                                  "11,20@50", "11,20@60"}));
    }
}

TEST(WindowLayer, TheFirstMoveIsWhereThePointerRestsOnceTheWindowIsInPlace) {
    // The pointer rests at (30, 40) or elsewhere; the platform reports it at (1, 1) after 100 ms and
    // at (5, 5) after 1200 ms. Reports before the window is in place are not the pointer's first word.
    struct Case {
        const char* name;
        bool over;
        int placedAtMs; // 0: at once; -1: never
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"in place at once, over the window", true, 0, {"30,40@0", "1,1@100", "5,5@1200"}},
        {"in place at once, elsewhere", false, 0, {"1,1@100", "5,5@1200"}},
        {"in place after 300 ms", true, 300, {"30,40@300", "5,5@1200"}},
        {"kept smaller: after a second it stays so", true, -1, {"30,40@1000", "5,5@1200"}},
        {"in place after 300 ms, elsewhere", false, 300, {"5,5@1200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeBackend p;
        p.pointerOver = c.over;
        p.pointer = At(30, 40);
        p.placed = c.placedAtMs == 0;
        if (c.placedAtMs > 0) p.At(c.placedAtMs, [&p] { p.placed = true; });
        p.ReportPointer(100, At(1, 1));
        p.ReportPointer(1200, At(5, 5));
        p.Report(1300, TBackendEvent::KeyDown, 49);
        p.ShowWindow(Maximised());
        EXPECT_EQ(MovesUntilKey(p), c.moves);
    }
}

TEST(WindowLayer, NewsOfTheMonitorHasThePacingAndTheWindowFollowIt) {
    struct Case {
        const char* name;
        TMonitor next;
        bool readable;
        char event; // what the news gives: D a display change, T the due tick (no news)
        std::size_t placements;
        int screenWidth;
        int ticksPerSecond;
    };
    const Case cases[] = {
        {"the same monitor", {0, 0, 640, 480, 60.0}, true, 'T', 0, 640, 60},
        {"a faster refresh", {0, 0, 640, 480, 144.0}, true, 'T', 0, 640, 72},
        {"moved", {1920, 0, 640, 480, 60.0}, true, 'T', 1, 640, 60},
        {"larger", {0, 0, 1280, 720, 60.0}, true, 'D', 1, 1280, 60},
        {"unreadable", {0, 0, 1280, 720, 144.0}, false, 'T', 0, 640, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeBackend p;
        p.ShowWindow(Maximised());
        EXPECT_EQ(Take(p, 1), "T");
        p.monitor = c.next;
        p.monitorReadable = c.readable;
        p.monitorsChanged = true;
        EXPECT_EQ(Take(p, 1), std::string(1, c.event));
        EXPECT_EQ(p.placements.size(), c.placements);
        if (c.placements) {
            EXPECT_EQ(p.placements[0].x, c.next.x);
        }
        EXPECT_EQ(p.ScreenWidth(), c.screenWidth);
        const std::uint64_t from = p.now;
        int ticks = 0;
        while (p.now < from + 1000 * ms)
            if (p.NextEvent(true, 1).kind == TBackendEvent::Tick) ++ticks;
        EXPECT_NEAR(ticks, c.ticksPerSecond, 1);
    }
}

TEST(WindowLayer, TheWindowShowsItsColourUntilTheFirstFrameAndTheTicksStartWithIt) {
    TFakeBackend p;
    // Not shown yet: no ticks, whatever the timer says.
    p.Report(200, TBackendEvent::KeyDown, 49);
    EXPECT_EQ(Take(p, 1), "K");
    p.ShowWindow(Maximised());
    ASSERT_NE(p.Window(), nullptr);
    EXPECT_EQ(p.Window()->Sends(), 1);
    EXPECT_TRUE(p.Window()->LastWhole());
    const std::vector<std::uint32_t>& pixels = p.Window()->Pixels();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), ColorToPixel(clNavy)), 640 * 480);
    EXPECT_EQ(Take(p, 1), "T");
    EXPECT_EQ(p.now, 200 * ms);
}

TEST(WindowLayer, AResizedWindowIsRefittedWhenAskedForItsSurfaceAndPresentsNothingMeanwhile) {
    TFakeBackend p;
    p.ShowWindow(Maximised());
    TBrush red;
    red.Color = clRed;
    TCanvas canvas;
    canvas.Brush = &red;
    auto drawAndPresent = [&] {
        canvas.FillRect(TRect(0, 0, 10, 10));
        p.Present();
        return p.Window()->Sends();
    };
    canvas.SetTarget(p.WindowSurface());
    EXPECT_EQ(drawAndPresent(), 2);
    EXPECT_FALSE(p.Window()->LastWhole());

    // Drawn for the old size: not sent.
    p.ResizeWindow(800, 600);
    EXPECT_EQ(drawAndPresent(), 2);
    const TSurface refitted = p.WindowSurface();
    EXPECT_EQ(refitted.Width(), 800);
    EXPECT_EQ(refitted.Height(), 600);
    canvas.SetTarget(refitted);
    EXPECT_EQ(drawAndPresent(), 3);
    EXPECT_TRUE(p.Window()->LastWhole());

    // A window with nowhere to draw: every frame asks again, and nothing is sent until it has.
    p.fits = false;
    p.ResizeWindow(700, 500);
    const int asked = p.fitsAsked;
    EXPECT_EQ(p.WindowSurface().Pixels(), nullptr);
    EXPECT_EQ(p.WindowSurface().Pixels(), nullptr);
    EXPECT_EQ(p.fitsAsked, asked + 2);
    EXPECT_EQ(drawAndPresent(), 3);
    p.fits = true;
    canvas.SetTarget(p.WindowSurface());
    EXPECT_EQ(canvas.Target().Width(), 700);
    EXPECT_EQ(drawAndPresent(), 4);

    // Nothing goes to a display that is gone.
    p.gone = true;
    EXPECT_EQ(drawAndPresent(), 4);
}

// As a screen saver the layer steers: a move of its own before every tick, at the centre of the
// screen as it is then plus the frame's offset (frames counted from 0, batches unseen included);
// the platform's pointer and keys steer nothing, while a close still ends it. Black, not the form's
// colour, until the first frame.
TEST(WindowLayer, AScreenSaverMovesBeforeEveryTickAndTakesNoInput) {
    TFakeBackend p;
    p.TurnByItself();
    p.pointerOver = true;
    p.pointer = At(5, 5);
    p.ShowWindow(Maximised());
    const std::vector<std::uint32_t>& pixels = p.Window()->Pixels();
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), ColorToPixel(clBlack)), 640 * 480);
    p.ReportPointer(5, At(100, 100));
    p.ReportPointer(5, At(100, 100, TPointer::kLeft));
    p.Report(5, TBackendEvent::KeyDown, 51);
    p.Report(5, TBackendEvent::KeyDown, 27);
    p.At(20, [&p] {
        p.monitor = {0, 0, 801, 600, 60.0};
        p.monitorsChanged = true;
    });
    p.At(60, [&p] { p.seen = false; });
    std::string events;
    std::vector<TPoint> moves;
    long frame = 0;
    while (p.now < 600 * ms || events.back() != 'T') {
        const TBackendEvent e = p.NextEvent(true, 1);
        events += Letter(e);
        if (e.kind == TBackendEvent::MouseMove) {
            EXPECT_TRUE(e.shift.Empty());
            const TPoint o = SaverOffset(frame++);
            const int w = p.ScreenWidth();
            EXPECT_EQ(e.x, w / 2 + o.X) << "frame " << frame;
            EXPECT_EQ(e.y, p.ScreenHeight() / 2 + o.Y) << "frame " << frame;
            moves.push_back(TPoint(e.x, e.y));
        }
    }
    // The size changed after two frames; unseen from 60 ms on, the frames came in batches.
    EXPECT_EQ(events.substr(0, 8), "MTMTDMTM");
    EXPECT_EQ(events.find_first_not_of("MTD"), std::string::npos) << events;
    EXPECT_EQ(events.find("MM"), std::string::npos) << events;
    EXPECT_EQ(events.find("TT"), std::string::npos) << events;
    EXPECT_EQ(moves[0].X, 320 + 12);
    EXPECT_EQ(moves[2].X, 400 + SaverOffset(2).X);
    EXPECT_NEAR(frame, 36, 1);

    p.signalled = true;
    EXPECT_EQ(Take(p, 1), "C");
}

} // namespace
