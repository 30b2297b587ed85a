// What the browser backend decides without a browser: the keys by KeyboardEvent.code, and the ticks
// paced by animation frames whose times jitter, through the shared queue as the backend drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "FakeBackend.h"
#include "platform/web/FrameClock.h"
#include "platform/web/WebKeyMap.h"

namespace {

TEST(WebKeyMap, KeysAsWindowsVirtualKeyCodes) {
    struct Case {
        const char* code;
        const char* key;
        WORD expected;
    };
    const Case cases[] = {
        // The main row's digits by place: plain, and what AZERTY types there unshifted.
        {"Digit1", "1", 49}, {"Digit2", "2", 50}, {"Digit3", "3", 51}, {"Digit4", "4", 52}, {"Digit5", "5", 53},
        {"Digit1", "&", 49}, {"Digit2", "\xC3\xA9", 50}, {"Digit3", "\"", 51}, {"Digit4", "'", 52}, {"Digit5", "(", 53},
        {"Digit0", "0", 48}, {"Digit9", "9", 57},
        // The keypad's digits have codes of their own, never those of 1 to 5.
        {"Numpad1", "1", 0x61}, {"Numpad3", "3", 0x63}, {"Numpad5", "5", 0x65}, {"Numpad0", "0", 0x60},
        {"Numpad3", "PageDown", 0x63},
        {"Escape", "Escape", 27},
        // Letters by what the layout types: AZERTY's A is where QWERTY has Q.
        {"KeyQ", "a", 'A'}, {"KeyA", "q", 'Q'}, {"KeyZ", "Z", 'Z'}, {"KeyA", "\xC3\xA4", 0},
        {"F1", "F1", 0x70}, {"F12", "F12", 0x7B}, {"F13", "F13", 0}, {"F0", "F0", 0},
        {"Space", " ", 0x20}, {"ShiftLeft", "Shift", 0x10}, {"Enter", "Enter", 0x0D},
        // Not keys at all, or ones with no code here.
        {"", "", 0}, {"Digit", "", 0}, {"Digit10", "", 0}, {"Unidentified", "Unidentified", 0}, {"Numpad", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromWeb(c.code, c.key), c.expected) << c.code << " typing " << c.key;
    EXPECT_EQ(VirtualKeyFromWeb(nullptr, nullptr), 0);
}

TEST(WebKeyMap, ModifiersEachOnTheirOwn) {
    const TShiftState none = ModifiersFromWeb(false, false, false);
    EXPECT_TRUE(none.Empty());
    const TShiftState all = ModifiersFromWeb(true, true, true);
    EXPECT_TRUE(all.Contains(ssShift) && all.Contains(ssAlt) && all.Contains(ssCtrl));
    EXPECT_FALSE(all.Contains(ssLeft));
    EXPECT_TRUE(ModifiersFromWeb(false, true, false).Contains(ssAlt));
    EXPECT_FALSE(ModifiersFromWeb(false, true, false).Contains(ssCtrl));
}

// The browser backend's pacing with the page left out: each wait ends at the next animation frame,
// whose time stamp jitters, and the clock counts the frames.
class FrameDriven final : public TFakeBackend {
public:
    FrameDriven(double refreshHz, double jitterMs, unsigned seed)
        : periodMs_(1000.0 / refreshHz), jitter_(-jitterMs, jitterMs), random_(seed) {
        Pace(clock_.CounterHz(), clock_.PacingHz());
    }
    // Every so many frames the browser drops one (0: none).
    void DropEvery(long frames) { dropEvery_ = frames; }
    // Frames stop for this long (a hidden page), then go on.
    void PauseMs(double ms) { pauseMs_ = ms; }
    long Frame() const { return clock_.Frames(); }
    int MeasuredHz() const { return clock_.MeasuredHz(); }

protected:
    void Pump(int waitMs) override {
        if (waitMs <= 0) return;
        ++n_;
        if (dropEvery_ > 0 && n_ % dropEvery_ == 0) ++n_;
        const double at = n_ * periodMs_ + pauseMs_ + jitter_(random_);
        if (clock_.Frame(at)) Pace(clock_.CounterHz(), clock_.PacingHz());
    }
    std::uint64_t Now() override { return clock_.Now(); }

private:
    TFrameClock clock_;
    double periodMs_;
    std::uniform_real_distribution<double> jitter_;
    std::mt19937 random_;
    long n_ = 0;
    double pauseMs_ = 0.0;
    long dropEvery_ = 0;
};

// The frame of each tick, for `frames` frames.
std::vector<long> TickFrames(FrameDriven& backend, long frames) {
    std::vector<long> at;
    while (backend.Frame() < frames) {
        const TBackendEvent e = backend.NextEvent(true, 1);
        if (e.kind == TBackendEvent::Tick) at.push_back(backend.Frame());
    }
    return at;
}

TEST(WebPacing, ATickOnEveryNthFrameTheRateDividedToAtMostAHundred) {
    struct Case {
        double refreshHz;
        int measured;
        long framesPerTick; // the smallest whole number bringing the rate to 100 a second or fewer
    };
    const Case cases[] = {
        {60, 60, 1}, {59.94, 60, 1}, {75, 75, 1}, {100, 100, 1}, {120, 120, 2}, {144, 144, 2},
        {165, 165, 2}, {240, 240, 3}, {360, 360, 4}, {30, 30, 1},
    };
    for (const Case& c : cases) {
        // Time stamps off by up to half a millisecond either way (five times the coarsening of
        // browsers' clocks), and a frame dropped now and then.
        FrameDriven backend(c.refreshHz, 0.5, 7);
        backend.DropEvery(97);
        const std::vector<long> at = TickFrames(backend, 1000);
        EXPECT_EQ(backend.MeasuredHz(), c.measured) << c.refreshHz << " Hz";
        // Once measured (within the first 40 frames), every step between two ticks is n frames.
        long wrong = 0, ticks = 0;
        for (std::size_t i = 1; i < at.size(); ++i) {
            if (at[i - 1] < 40) continue;
            ++ticks;
            wrong += at[i] - at[i - 1] != c.framesPerTick;
        }
        EXPECT_EQ(wrong, 0) << c.refreshHz << " Hz";
        EXPECT_NEAR(ticks, 960.0 / c.framesPerTick, 1.0) << c.refreshHz << " Hz";
    }
}

TEST(WebPacing, AHiddenPageNeitherBurstsNorMovesTheRate) {
    FrameDriven backend(144, 1.0, 3);
    const std::vector<long> before = TickFrames(backend, 300);
    // Hidden for five seconds: no frames come; then they go on from where they were.
    backend.PauseMs(5000);
    const std::vector<long> after = TickFrames(backend, 600);
    EXPECT_EQ(backend.MeasuredHz(), 144);
    ASSERT_FALSE(before.empty());
    ASSERT_GT(after.size(), 100u);
    EXPECT_EQ(after[0] - before.back(), 2);
    for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i] - after[i - 1], 2) << "after the pause, tick " << i;
}

} // namespace
