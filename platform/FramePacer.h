// When the next frame is due. Ticks come at the display's refresh rate divided by the smallest whole
// number that brings them to at most 100 a second: the timer the program was made for could not go
// below 10 ms, and the turn is applied per frame, so the speed must not follow a fast monitor.
// Dividing evenly keeps every frame as close to a refresh as a timer can.
#pragma once

#include <cstdint>

class TFramePacer {
public:
    static constexpr double kMaxTicksPerSecond = 100.0;
    static constexpr double kUnknownRefreshHz = 60.0;

    // counterHz: units per second of the clock passed to the other calls.
    explicit TFramePacer(std::uint64_t counterHz);

    // refreshHz not above 0 means unknown. Ticks are never closer than intervalMs either.
    void SetRate(double refreshHz, unsigned intervalMs);
    // The smallest whole number dividing the refresh rate to at most 100 ticks a second.
    static int Divisor(double refreshHz);
    double TicksPerSecond() const { return ticksPerSecond_; }
    std::uint64_t Period() const { return period_; }

    // The first tick is due at once.
    void Restart(std::uint64_t now) { next_ = now; }
    // Whether a tick is due at `now`; if so the next one is scheduled. Behind by more than
    // `catchUp` periods (a stall, a suspended process) it starts afresh from now instead of
    // catching up in a burst; up to that, the ticks missed come one after another.
    bool Due(std::uint64_t now, int catchUp = 1);
    // Whole milliseconds to wait before the next tick, rounded up; 0 when one is due.
    int WaitMs(std::uint64_t now) const;

private:
    std::uint64_t counterHz_;
    std::uint64_t period_ = 0;
    double ticksPerSecond_ = 0.0;
    std::uint64_t next_ = 0;
};
