// Long runs: turning for days keeps every axis on the unit sphere, while a run that stays near unit
// length follows the plain arithmetic bit for bit. The turn is the one the form's pointer handler
// sets; the frames are spinAll alone, since drawing ten million of them would take hours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "TestSupport.h"
#include "app/Unit1.h"
#include "circles/Families.h"
#include "geometry/Projection.h"
#include "platform/HeadlessBackend.h"

namespace {

double worstLengthError() {
    double worst = 0;
    for (int i = 0; i < familyCount; ++i)
        for (int j = 0; j < families[i].count; ++j)
            worst = std::max(worst, std::fabs(static_cast<double>(length(families[i].axes[j])) - 1.0));
    return worst;
}

// Runs the program on a 1024 x 768 screen and, before its one frame, steers it through the form's
// own handler with the pointer at offset (dx, dy) from the centre, as a pointer move would; then
// `turn` runs on the program's own families and turn.
void steerThen(int dx, int dy, const std::function<void()>& turn) {
    resetProgramStartValues();
    THeadlessBackend backend(1024, 768);
    backend.QueueTick();
    backend.BeforeTick = [&](long) {
        f->FormMouseMove(f, TShiftState(), centerX + dx, centerY + dy);
        turn();
    };
    ASSERT_EQ(RunProgram(backend, QuorvelantisMain), 0);
}

TEST(LongRun, TenMillionFramesStayOnTheSphere) {
    const int offsets[][2] = {{100, 0}, {37, -250}, {-600, 410}};
    for (const auto& o : offsets) {
        steerThen(o[0], o[1], [&] {
            for (long frame = 0; frame < 10000000; ++frame) spinAll();
            const double worst = worstLengthError();
            std::printf("offset (%d, %d): largest axis-length error after 10,000,000 frames %.3g\n", o[0], o[1], worst);
            EXPECT_LT(worst, 1e-4);
            for (int j = 0; j < 4; ++j) EXPECT_PRED2(sameBits, families[1].axes[j], families[4].axes[6 + j]) << j;
        });
    }
}

TEST(LongRun, RunsInsideTheBandFollowThePlainArithmetic) {
    steerThen(180, -75, [] {
        Vector3 plain[familyCount][15];
        for (int i = 0; i < familyCount; ++i)
            for (int j = 0; j < families[i].count; ++j) plain[i][j] = families[i].axes[j];
        double worst = 0;
        for (long frame = 0; frame < 1000; ++frame) {
            spinAll();
            for (int i = 0; i < familyCount; ++i)
                for (int j = 0; j < families[i].count; ++j) {
                    transform(plain[i][j], spin);
                    worst = std::max(worst, std::fabs(static_cast<double>(length(plain[i][j])) - 1.0));
                }
        }
        ASSERT_LT(worst, 1e-5); // the band was never left
        for (int i = 0; i < familyCount; ++i)
            for (int j = 0; j < families[i].count; ++j)
                EXPECT_PRED2(sameBits, families[i].axes[j], plain[i][j]) << i << " " << j;
    });
}

} // namespace
