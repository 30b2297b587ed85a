// Writes the desktop's icon at one size, or the Windows icon with all of them:
//   write-icon SIZE FILE.png
//     32          the window's own icon
//     16          the same halved
//     48 to 512   the program's start-up frame drawn at that size, cut to a disc
//   write-icon ico FILE.ico   16, 32, 48, 64, 128 and 256 in one file (packaging/windows)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "IcoFile.h"
#include "IconPicture.h"
#include "platform/Png.h"

namespace {

// The picture at one size; empty when the size has none or the program drew no frame.
std::vector<std::uint32_t> picture(int size) {
    if (size == 32) return WindowIcon();
    if (size == 16) return Halve(WindowIcon(), 32);
    // At a zoom of half the size every icon shows the same part of the sphere, the star round the
    // centre and the circles about it, within the zooms a drag gives (10 to 409).
    if (size >= 48 && size <= 512) return StartupDisc(size, size / 2);
    return {};
}

int writeIco(const std::string& path) {
    std::vector<TIcoPicture> pictures;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        pictures.push_back(TIcoPicture{size, picture(size)});
        if (pictures.back().argb.empty()) {
            std::fprintf(stderr, "write-icon: the program did not draw its start-up frame\n");
            return 1;
        }
    }
    const std::vector<std::uint8_t> bytes = IcoFile(pictures);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!out || std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "write-icon: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "ico") == 0) return writeIco(argv[2]);
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    const std::string path = argc == 3 ? argv[2] : "";
    if (size != 16 && size != 32 && (size < 48 || size > 512)) {
        std::fprintf(stderr, "usage: write-icon 16|32|48..512 FILE.png | write-icon ico FILE.ico\n");
        return 2;
    }
    const std::vector<std::uint32_t> pixels = picture(size);
    if (pixels.empty()) {
        std::fprintf(stderr, "write-icon: the program did not draw its start-up frame\n");
        return 1;
    }
    std::string error;
    if (!WritePngArgb(path, pixels.data(), size, size, size, &error)) {
        std::fprintf(stderr, "write-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
