// A helper of the real-window tests: which frame of a replay script a screenshot shows, when the
// timing of a real run says only roughly which. One replay, each frame compared as it is shown,
// in place of a replay for every frame that might be the one.
//   find-frame SCRIPT PNG   replays the script file as the replay tool does and prints the first
//                           number of frames after which the window's picture equals the PNG pixel
//                           for pixel (the PNG at the script's screen size); status 1 when no frame
//                           of the script does, 2 when the script or the PNG cannot be read
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "ReplayInMemory.h"
#include "app/Unit1.h"
#include "platform/Png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: find-frame SCRIPT PNG\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    TImage shot;
    std::string error;
    if (!file || !ReadPng(argv[2], shot, &error)) {
        std::fprintf(stderr, "find-frame: cannot read %s: %s\n", file ? argv[2] : argv[1], error.c_str());
        return 2;
    }
    long found = 0;
    ReplayOptions options;
    options.afterFrame = [&](long frame) {
        if (found) return;
        // The window's pixels, as the frame was just shown.
        const TSurface s = f->Canvas->Target();
        if (s.Width() != shot.width || s.Height() != shot.height) return;
        for (int y = 0; y < s.Height(); ++y)
            if (std::memcmp(s.Pixels() + static_cast<std::size_t>(y) * s.Stride(),
                            shot.pixels.data() + static_cast<std::size_t>(y) * shot.width, shot.width * 4u) != 0)
                return;
        found = frame;
    };
    const ReplayOutput run = RunReplayInMemory(text.str(), options);
    if (run.status == 2) {
        std::fprintf(stderr, "find-frame: %s\n", run.error.c_str());
        return 2;
    }
    if (!found) return 1;
    std::printf("%ld\n", found);
    return 0;
}
