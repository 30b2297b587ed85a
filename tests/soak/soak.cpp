// soak FRAMES [SEED]: the real program on the headless backend at 1024 x 768 for FRAMES frames
// (more than 1000) with random steering, zoom and family toggles. Prints resident memory after the
// first thousand frames and at the end and fails when the two differ by 1% or more: memory that
// creeps up frame by frame would exhaust a screen left turning for days.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RandomInput.h"
#include "app/Unit1.h"
#include "platform/HeadlessBackend.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ASAN 1
#endif
#endif

namespace {

constexpr int width = 1024;
constexpr int height = 768;
constexpr long settleFrames = 1000;

// VmRSS in kB, or -1.
long residentKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}

} // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const long frames = argc >= 2 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc < 2 || argc > 3 || *end != '\0' || frames <= settleFrames) {
        std::fprintf(stderr, "usage: soak FRAMES [SEED]   (FRAMES above %ld)\n", settleFrames);
        return 2;
    }
    const unsigned seed = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;

    THeadlessBackend backend(width, height);
    // Input is queued a frame at a time so that the queue itself stays small: in about one frame of
    // eight the pointer moves, now and then it drags or a family is toggled.
    TRandomInput::Mix mix;
    mix.moves = 10;
    mix.drags = 2;
    mix.keys = 1;
    mix.ticks = 87;
    mix.mostTicks = 1;
    TRandomInput input(seed, width, height, mix);

    long settled = -1, last = -1;
    const auto start = std::chrono::steady_clock::now();
    backend.AfterTick = [&](long frame) {
        if (frame == settleFrames) settled = residentKb();
        if (frame == frames) last = residentKb();
        if (frame < frames) input.QueueFrame(backend);
    };
    backend.QueueMouseMove(width / 2 + 150, height / 2 - 90);
    input.QueueFrame(backend);
    const int status = RunProgram(backend, QuorvelantisMain);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const double ratio = settled > 0 ? static_cast<double>(last) / static_cast<double>(settled) : 0.0;
    std::printf("frames %ld in %.1f s (%.0f frames/s)\n", backend.TicksDelivered(), seconds,
                backend.TicksDelivered() / seconds);
    std::printf("VmRSS after %ld frames: %ld kB\n", settleFrames, settled);
    std::printf("VmRSS after %ld frames: %ld kB\n", frames, last);
    std::printf("ratio: %.4f\n", ratio);
    if (status != 0 || backend.TicksDelivered() != frames) {
        std::printf("FAIL: the run ended with status %d after %ld frames\n", status, backend.TicksDelivered());
        return 1;
    }
    if (settled <= 0 || last <= 0) {
        std::printf("FAIL: no VmRSS in /proc/self/status\n");
        return 1;
    }
#ifdef QV_ASAN
    // The address sanitizer keeps freed blocks in quarantine, so resident memory grows by design;
    // there its leak checker stands in for this comparison.
    std::printf("memory comparison skipped under the address sanitizer\n");
#else
    if (std::fabs(ratio - 1.0) >= 0.01) {
        std::printf("FAIL: resident memory changed by 1%% or more\n");
        return 1;
    }
#endif
    return 0;
}
