#include "platform/SaverMotion.h"

namespace {

constexpr long kQuarter = kSaverFramesPerRound / 4;

// round(r sin a) at frame f of the first quarter (0 <= f <= kQuarter): how many steps it has reached.
int RoundedSine(long f) {
    int v = 0;
    while (v < kSaverRadius && kSaverQuarterSteps[v] <= f) ++v;
    return v;
}

} // namespace

// ceil(3600 / (2 pi) * asin((v - 1/2) / 12)) for v = 1 ... 12; the nearest of those quotients to a
// whole number is 450.995, so no frame lies on a rounding's edge.
const int kSaverQuarterSteps[kSaverRadius] = {24, 72, 121, 170, 221, 273, 328, 387, 451, 524, 611, 735};

TPoint SaverOffset(long long frame) {
    long long f = frame % kSaverFramesPerRound;
    if (f < 0) f += kSaverFramesPerRound;
    const long rest = static_cast<long>(f % kQuarter);
    // The quarter's sine and cosine, each the sine of the other end of the quarter.
    const int s = RoundedSine(rest), c = RoundedSine(kQuarter - rest);
    switch (f / kQuarter) {
    case 0: return TPoint(c, s);
    case 1: return TPoint(-s, c);
    case 2: return TPoint(-c, -s);
    default: return TPoint(s, -c);
    }
}
