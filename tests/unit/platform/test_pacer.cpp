// Frame pacing on a made-up clock: how many ticks a second each refresh rate gives, and what a stall
// does. The clock counts microseconds.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/FramePacer.h"

namespace {

constexpr std::uint64_t kHz = 1000000;

// Ticks delivered in `seconds` of a clock that is polled every 100 microseconds.
long ticksIn(TFramePacer& pacer, double seconds) {
    pacer.Restart(0);
    long ticks = 0;
    for (std::uint64_t now = 0; now < static_cast<std::uint64_t>(seconds * kHz); now += 100) ticks += pacer.Due(now);
    return ticks;
}

TEST(Pacer, TicksAreTheRefreshRateDividedToAtMostAHundredASecond) {
    struct Case {
        double refreshHz;
        double perSecond;
    };
    const Case cases[] = {
        {60, 60}, {75, 75}, {100, 100}, {120, 60}, {144, 72}, {165, 82.5}, {240, 80}, {360, 90},
        {59.94, 59.94}, {143.98, 71.99}, {50, 50}, {30, 30},
        // Unknown rates (SDL and Xvfb say 0): 60.
        {0, 60}, {-1, 60}, {NAN, 60}, {INFINITY, 60},
    };
    for (const Case& c : cases) {
        TFramePacer pacer(kHz);
        pacer.SetRate(c.refreshHz, 1);
        EXPECT_NEAR(pacer.TicksPerSecond(), c.perSecond, 1e-9) << c.refreshHz << " Hz";
        EXPECT_LE(pacer.TicksPerSecond(), 100.0) << c.refreshHz << " Hz";
        // Counted on the clock, over ten seconds: the same rate, give or take one tick.
        EXPECT_NEAR(ticksIn(pacer, 10.0), 10.0 * c.perSecond, 1.0) << c.refreshHz << " Hz";
    }
}

TEST(Pacer, ATimerIntervalLongerThanTheRefreshPeriodWins) {
    TFramePacer pacer(kHz);
    pacer.SetRate(144, 50); // 20 a second rather than 72
    EXPECT_NEAR(ticksIn(pacer, 5.0), 100, 1);
    pacer.SetRate(144, 1); // the program's 1 ms asks for as many as the display allows
    EXPECT_NEAR(ticksIn(pacer, 5.0), 360, 1);
}

TEST(Pacer, AStallRestartsInsteadOfCatchingUp) {
    TFramePacer pacer(kHz);
    pacer.SetRate(100, 1); // every 10 ms
    pacer.Restart(0);
    EXPECT_TRUE(pacer.Due(0));
    EXPECT_FALSE(pacer.Due(9999));
    EXPECT_EQ(pacer.WaitMs(9000), 1);
    EXPECT_EQ(pacer.WaitMs(100), 10); // 9.9 ms, rounded up: never woken before the tick
    // A tick taken a little late keeps the schedule: the next one is still due at 20 ms.
    EXPECT_TRUE(pacer.Due(12000));
    EXPECT_FALSE(pacer.Due(19999));
    EXPECT_TRUE(pacer.Due(20000));
    // Asleep for a second: one tick now, the next a whole period later, not a burst of a hundred.
    EXPECT_TRUE(pacer.Due(1000000));
    EXPECT_FALSE(pacer.Due(1000000));
    EXPECT_FALSE(pacer.Due(1009999));
    EXPECT_EQ(pacer.WaitMs(1005000), 5);
    EXPECT_TRUE(pacer.Due(1010000));
}

TEST(Pacer, CatchingUpRunsTheMissedTicksUpToALimit) {
    TFramePacer pacer(kHz);
    pacer.SetRate(100, 1);
    pacer.Restart(0);
    ASSERT_TRUE(pacer.Due(0, 10));
    // Asleep for 95 ms (as a window nobody sees waits): the nine ticks missed come at once.
    int burst = 0;
    while (pacer.Due(95000, 10)) ++burst;
    EXPECT_EQ(burst, 9);
    EXPECT_EQ(pacer.WaitMs(95000), 5);
    // Asleep for a second: more than ten behind, it starts afresh instead.
    burst = 0;
    while (pacer.Due(1100000, 10)) ++burst;
    EXPECT_EQ(burst, 1);
}

TEST(Pacer, ANanosecondClockKeepsTheRateOverAnHour) {
    // SDL's performance counter runs at 1 GHz here: rounding the period must not drift.
    TFramePacer pacer(1000000000ull);
    pacer.SetRate(59.94, 1);
    pacer.Restart(0);
    long ticks = 0;
    std::uint64_t now = 0;
    while (now < 3600ull * 1000000000ull) {
        if (pacer.Due(now)) ++ticks;
        now += 1000000000ull / 59.94 / 4; // four polls a period, as a timed wait would give
    }
    EXPECT_NEAR(ticks, 3600 * 59.94, 2);
}

} // namespace
