#include "platform/web/FrameClock.h"

#include <algorithm>
#include <cmath>

#include "platform/FramePacer.h"

bool TFrameClock::Frame(double ms) {
    ++frames_;
    if (count_ > 0) {
        const double interval = ms - Stamp(count_ - 1);
        if (!(interval > 0.0) || interval > kLongestIntervalMs) count_ = 0;
    }
    if (count_ == kWindow) {
        first_ = (first_ + 1) % kWindow;
        --count_;
    }
    stamps_[(first_ + count_) % kWindow] = ms;
    ++count_;
    if (count_ < kFewest) return false;
    const int measured = Measure();
    if (measured == measuredHz_) return false;
    const int before = PacingHz();
    measuredHz_ = measured;
    return TFramePacer::Divisor(before) != TFramePacer::Divisor(PacingHz());
}

int TFrameClock::Measure() const {
    // A rough period, the median of the latest intervals, tells how many periods each interval
    // spans (a frame the browser dropped makes one of two); the whole span over the periods in it
    // is then the period, jitter shared out over all of them.
    double intervals[kRoughIntervals];
    const int rough = std::min(count_ - 1, kRoughIntervals);
    for (int i = 0; i < rough; ++i) intervals[i] = Stamp(count_ - 1 - i) - Stamp(count_ - 2 - i);
    std::nth_element(intervals, intervals + rough / 2, intervals + rough);
    const double roughPeriod = intervals[rough / 2];
    long periods = 0;
    for (int i = 1; i < count_; ++i)
        periods += std::max(1L, std::lround((Stamp(i) - Stamp(i - 1)) / roughPeriod));
    const double period = (Stamp(count_ - 1) - Stamp(0)) / static_cast<double>(periods);
    // In whole frames a second: displays run at whole rates or just below them (59.94 Hz).
    return static_cast<int>(std::lround(1000.0 / period));
}
