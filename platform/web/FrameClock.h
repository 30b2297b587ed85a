// The browser's clock for the ticks: one count a display frame, since a page is shown only at its
// animation frames and can be paced by nothing finer, and the display's rate measured from those
// frames' times, since browsers do not report it. With the shared pacing counting in frames, a tick
// falls on every n-th frame exactly, n the divisor that brings the rate to at most 100 a second,
// however the frames' times jitter.
#pragma once

#include <cstdint>

class TFrameClock {
public:
    // Counts of the clock a frame: the pacing's period is then a whole number of them.
    static constexpr std::uint64_t kUnitsPerFrame = 1000;
    // The rate is measured over the latest frames, two seconds of them at 60 Hz: long enough for
    // jitter of a millisecond to move a 100 Hz display's rate by less than half a frame a second.
    // It is first told after a few frames and then refined.
    static constexpr int kWindow = 121, kFewest = 9, kRoughIntervals = 31;
    // An interval this long is a pause (a hidden page, a stall), not the display's: the measuring
    // starts afresh after it.
    static constexpr double kLongestIntervalMs = 200.0;

    // A frame began at `ms` (the animation frame's time stamp). True when the pacing must be set
    // anew: the measured rate changed how many frames a tick takes.
    bool Frame(double ms);

    std::uint64_t Now() const { return frames_ * kUnitsPerFrame; }
    long Frames() const { return static_cast<long>(frames_); }
    // The display's rate in whole frames a second as measured; 0 until enough frames came.
    int MeasuredHz() const { return measuredHz_; }
    // What the pacing is to be given: the clock's counts a second and the display's rate, the rate
    // taken as 60 until measured.
    std::uint64_t CounterHz() const { return static_cast<std::uint64_t>(PacingHz()) * kUnitsPerFrame; }
    int PacingHz() const { return measuredHz_ > 0 ? measuredHz_ : 60; }

private:
    double Stamp(int i) const { return stamps_[(first_ + i) % kWindow]; }
    int Measure() const;
    std::uint64_t frames_ = 0;
    // The latest time stamps since the last pause, oldest first from first_.
    double stamps_[kWindow] = {};
    int first_ = 0, count_ = 0;
    int measuredHz_ = 0;
};
