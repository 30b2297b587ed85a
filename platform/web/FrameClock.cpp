#include "platform/web/FrameClock.h"

#include <algorithm>
#include <cmath>

#include "platform/FramePacer.h"

bool TFrameClock::Frame(double ms) {
    const double interval = ms - last_;
    const bool first = frames_ == 0;
    ++frames_;
    last_ = ms;
    if (first || !(interval > 0.0) || interval > kLongestIntervalMs) return false;
    intervals_[next_] = interval;
    next_ = (next_ + 1) % kIntervals;
    count_ = std::min(count_ + 1, kIntervals);
    const int measured = Measure();
    if (measured == measuredHz_) return false;
    const int before = PacingHz();
    measuredHz_ = measured;
    return TFramePacer::Divisor(before) != TFramePacer::Divisor(PacingHz());
}

int TFrameClock::Measure() const {
    if (count_ < kFewestIntervals) return measuredHz_;
    double sorted[kIntervals];
    std::copy(intervals_, intervals_ + count_, sorted);
    std::nth_element(sorted, sorted + count_ / 2, sorted + count_);
    // In whole frames a second: displays run at whole rates or just below them (59.94), and a rate
    // off by a fraction would only move the divisor at a boundary no display sits on.
    return static_cast<int>(std::lround(1000.0 / sorted[count_ / 2]));
}
