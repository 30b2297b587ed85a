// Writes the desktop's icon at one size: write-icon SIZE FILE.png
//   32          the window's own icon
//   16          the same halved
//   48 to 512   the program's start-up frame drawn at that size, cut to a disc
#include <cstdio>
#include <cstdlib>
#include <string>

#include "IconPicture.h"
#include "platform/Png.h"

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    const std::string path = argc == 3 ? argv[2] : "";
    std::vector<std::uint32_t> pixels;
    if (size == 32) {
        pixels = WindowIcon();
    } else if (size == 16) {
        pixels = Halve(WindowIcon(), 32);
    } else if (size >= 48 && size <= 512) {
        // At a zoom of half the size every icon shows the same part of the sphere, the star round
        // the centre and the circles about it, within the zooms a drag gives (10 to 409).
        pixels = StartupDisc(size, size / 2);
        if (pixels.empty()) {
            std::fprintf(stderr, "write-icon: the program did not draw its start-up frame\n");
            return 1;
        }
    } else {
        std::fprintf(stderr, "usage: write-icon 16|32|48..512 FILE.png\n");
        return 2;
    }
    std::string error;
    if (!WritePngArgb(path, pixels.data(), size, size, size, &error)) {
        std::fprintf(stderr, "write-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
