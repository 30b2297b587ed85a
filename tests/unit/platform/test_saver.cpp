// The screen saver's steering (SaverMotion.h): its points against the program's own sine and
// cosine, the radius and the round it promises, and the speed of turn that the radius gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "geometry/Extended.h"
#include "platform/SaverMotion.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The point a frame's angle gives, by the program's own sine and cosine at extended precision,
// rounded with halves away from zero: a computation the table does not share.
std::pair<long, long> PointBySine(long frame) {
    const double angle = kTwoPi * static_cast<double>(frame) / static_cast<double>(kSaverFramesPerRound);
    const Extended r(kSaverRadius);
    return {std::lround(toDouble(r * xcos(angle))), std::lround(toDouble(r * xsin(angle)))};
}

TEST(SaverMotion, EachFramesPointIsTheRoundedPointOfItsAngleOnTheCircle) {
    for (long k = 0; k < kSaverFramesPerRound; ++k) {
        const TPoint p = SaverOffset(k);
        const std::pair<long, long> want = PointBySine(k);
        ASSERT_EQ(p.X, want.first) << "frame " << k;
        ASSERT_EQ(p.Y, want.second) << "frame " << k;
    }
}

TEST(SaverMotion, ThePointsGoRoundOnceARoundAtTheRadiusAndThenAgain) {
    double swept = 0;
    for (long k = 0; k < kSaverFramesPerRound; ++k) {
        const TPoint p = SaverOffset(k), next = SaverOffset(k + 1);
        // Rounding moves a point at most half a pixel each way.
        const double distance = std::hypot(p.X, p.Y);
        ASSERT_LE(std::fabs(distance - kSaverRadius), std::sqrt(0.5)) << "frame " << k;
        // Each step goes forward (clockwise on the screen, rows growing downwards), or stays.
        double step = std::atan2(next.Y, next.X) - std::atan2(p.Y, p.X);
        if (step < -kTwoPi / 2) step += kTwoPi;
        ASSERT_GE(step, 0.0) << "frame " << k;
        ASSERT_LT(step, 0.5) << "frame " << k;
        swept += step;
        // A pixel at a time: no jumps.
        ASSERT_LE(std::abs(next.X - p.X), 1) << "frame " << k;
        ASSERT_LE(std::abs(next.Y - p.Y), 1) << "frame " << k;
        // The next round, and the rounds before frame 0, are this one again.
        const TPoint again = SaverOffset(k + 5 * kSaverFramesPerRound), before = SaverOffset(k - kSaverFramesPerRound);
        ASSERT_TRUE(again.X == p.X && again.Y == p.Y && before.X == p.X && before.Y == p.Y) << "frame " << k;
    }
    EXPECT_NEAR(swept, kTwoPi, 1e-9);
}

// The form turns 0.0005 rad a frame for each pixel of the pointer's distance from the centre: at 60
// frames a second a whole turn of the sphere takes 15 to 25 s wherever the point is.
TEST(SaverMotion, EveryPointTurnsTheSphereOnceIn15To25SecondsAt60FramesASecond) {
    double slowest = 0, fastest = 1e9;
    for (long k = 0; k < kSaverFramesPerRound; ++k) {
        const TPoint p = SaverOffset(k);
        const double seconds = kTwoPi / (std::hypot(p.X, p.Y) * 0.0005) / 60.0;
        slowest = std::fmax(slowest, seconds);
        fastest = std::fmin(fastest, seconds);
    }
    EXPECT_GE(fastest, 15.0);
    EXPECT_LE(slowest, 25.0);
}

} // namespace
