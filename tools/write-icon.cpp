// Writes the window's icon as a PNG for the desktop's menus: write-icon FILE.png
#include <cstdio>
#include <string>

#include "app/Unit1.h"
#include "platform/Png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-icon FILE.png\n");
        return 2;
    }
    // The icon's transparent pixels become black; the desktop shows the PNG on its own background,
    // so the round black disc with the circles reads the same.
    std::string error;
    if (!WritePng(argv[1], QuorvelantisIcon(), 32, 32, 32, &error)) {
        std::fprintf(stderr, "write-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
