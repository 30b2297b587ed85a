/*
 * Turns a refresh rate and a timer interval into a period in clock units, then keeps one deadline,
 * next_, which Due moves on and WaitMs measures against.
 */
#include "platform/FramePacer.h"

#include <algorithm>
#include <cmath>

TFramePacer::TFramePacer(std::uint64_t counterHz) : counterHz_(counterHz) { SetRate(0.0, 0); }

int TFramePacer::Divisor(double refreshHz) {
    if (!(refreshHz > 0.0)) refreshHz = kUnknownRefreshHz;
    return static_cast<int>(std::ceil(refreshHz / kMaxTicksPerSecond));
}

void TFramePacer::SetRate(double refreshHz, unsigned intervalMs) {
    // Not a number, infinite or not positive: unknown.
    if (!(refreshHz > 0.0) || std::isinf(refreshHz)) refreshHz = kUnknownRefreshHz;
    // At 144 Hz the divisor is 2, giving 72 ticks a second; an interval of 20 ms lowers that to
    // 50.
    const double perSecond = std::min(refreshHz / Divisor(refreshHz), intervalMs ? 1000.0 / intervalMs : kMaxTicksPerSecond);
    ticksPerSecond_ = perSecond;
    period_ = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(static_cast<double>(counterHz_) / perSecond)));
}

bool TFramePacer::Due(std::uint64_t now, int catchUp) {
    if (now < next_) return false;
    // Stepping from next_ rather than now keeps small delays from adding up.
    next_ = now - next_ > period_ * static_cast<std::uint64_t>(catchUp) ? now + period_ : next_ + period_;
    return true;
}

int TFramePacer::WaitMs(std::uint64_t now) const {
    if (now >= next_) return 0;
    const std::uint64_t left = next_ - now;
    return static_cast<int>((left * 1000 + counterHz_ - 1) / counterHz_);
}
