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
    // Intervals the rate is measured from: the median of the latest ones.
    static constexpr int kIntervals = 31, kFewestIntervals = 8;
    // An interval this long is a pause (a hidden page, a stall), not the display's.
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
    int Measure() const;
    std::uint64_t frames_ = 0;
    double last_ = 0.0;
    double intervals_[kIntervals] = {};
    int count_ = 0, next_ = 0;
    int measuredHz_ = 0;
};
