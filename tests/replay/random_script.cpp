// Prints a replay script of random input, the same for the same arguments on every machine, for
// comparing two builds of the replay tool:  random-script SEED WIDTH HEIGHT STEPS
// The screen line first, then STEPS steps of the shared random input: pointer moves on and off the
// screen, to its centre and to the ends of the pointer's range, drags at any row, the digit keys 1
// to 5, and runs of ticks; then two ticks, so that the last step is drawn.
#include <cstdio>
#include <cstdlib>

#include "RandomInput.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: random-script SEED WIDTH HEIGHT STEPS\n");
        return 2;
    }
    const unsigned seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const long steps = std::atol(argv[4]);
    if (width < 1 || height < 1 || steps < 0) {
        std::fprintf(stderr, "random-script: the screen needs a size of at least 1 x 1 and the steps a count\n");
        return 2;
    }
    std::printf("screen %d %d\n", width, height);
    // Every drawing regime: the still picture, turns of every size up to the largest, every zoom.
    TRandomInput::Mix mix;
    mix.centre = 1;
    mix.far = 1;
    mix.mostTicks = 6;
    TRandomInput input(seed, width, height, mix);
    for (long i = 0; i < steps; ++i) std::printf("%s\n", input.NextLine().c_str());
    std::printf("tick 2\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
