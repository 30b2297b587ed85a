// The desktop's icons the build draws: each of the size its directory names, transparent outside
// its disc, the window's own design at 32 and 16, the program's own colours on black from 48 up;
// and the Windows icon file, which holds the same pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Png.h"

namespace {

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "qv-icons-" + name + ".png"; }

TImage Icon(int size) {
    TImage image;
    std::string error;
    const std::string path = std::string(QV_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) +
                             "/apps/org.quorvelantis.Quorvelantis.png";
    EXPECT_TRUE(ReadPngArgb(path, image, &error)) << error;
    return image;
}

unsigned Alpha(std::uint32_t p) { return p >> 24; }

TEST(Icons, EverySizeIsTheSizeItsDirectoryNames) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const TImage icon = Icon(size);
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
    }
}

TEST(Icons, ThirtyTwoIsTheWindowsOwnAndSixteenItsHalf) {
    const TImage big = Icon(32), small = Icon(16);
    ASSERT_EQ(big.pixels.size(), 32u * 32u);
    ASSERT_EQ(small.pixels.size(), 16u * 16u);
    const std::uint32_t* window = QuorvelantisIcon();
    for (int i = 0; i < 32 * 32; ++i) {
        // Fully transparent pixels may carry any colour.
        const std::uint32_t want = Alpha(window[i]) == 0 ? 0u : window[i];
        const std::uint32_t got = Alpha(big.pixels[i]) == 0 ? 0u : big.pixels[i];
        ASSERT_EQ(got, want) << i % 32 << "," << i / 32;
    }
    // Each 2 x 2 block: its mean alpha; four opaque pixels of one colour keep that colour.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint32_t p = small.pixels[y * 16 + x];
            std::set<std::uint32_t> block;
            unsigned alphas = 0;
            for (int i : {0, 1, 32, 33}) {
                block.insert(window[(2 * y) * 32 + 2 * x + i]);
                alphas += Alpha(window[(2 * y) * 32 + 2 * x + i]);
            }
            EXPECT_NEAR(Alpha(p), alphas / 4.0, 0.5) << x << "," << y;
            if (block.size() == 1 && Alpha(*block.begin()) == 255) {
                EXPECT_EQ(p, *block.begin()) << x << "," << y;
            }
        }
}

TEST(Icons, FromFortyEightUpTheProgramsColoursOnADisc) {
    // The program's black and its five families' colours.
    const std::set<std::uint32_t> palette = {0x000000, 0xFFFFFF, 0x0000FF, 0xFF7700, 0x00FF00, 0x00FFFF};
    for (int size : {48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const TImage icon = Icon(size);
        ASSERT_EQ(icon.pixels.size(), static_cast<size_t>(size) * size);
        const double r = size / 2.0;
        const double halfDiagonal = std::sqrt(0.5); // of a pixel
        std::set<std::uint32_t> colours;
        int rim = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint32_t p = icon.pixels[y * size + x];
                const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
                // A pixel wholly inside the disc is opaque, one wholly outside transparent; between
                // them the rim is blended.
                if (d <= r - halfDiagonal) {
                    ASSERT_EQ(Alpha(p), 255u) << x << "," << y;
                } else if (d >= r + halfDiagonal) {
                    ASSERT_EQ(Alpha(p), 0u) << x << "," << y;
                } else if (Alpha(p) > 0 && Alpha(p) < 255) {
                    ++rim;
                }
                if (Alpha(p) > 0) {
                    ASSERT_TRUE(palette.count(p & 0xFFFFFF)) << std::hex << p << " at " << std::dec << x << "," << y;
                    colours.insert(p & 0xFFFFFF);
                }
            }
        EXPECT_GT(rim, size) << "the rim is not blended";
        // Black, and the families the start-up picture shows on top: white, orange, lime and aqua.
        for (std::uint32_t c : {0x000000u, 0xFFFFFFu, 0xFF7700u, 0x00FF00u, 0x00FFFFu})
            EXPECT_TRUE(colours.count(c)) << std::hex << c;
    }
}

// The Windows icon (packaging/windows/quorvelantis.ico, committed and redrawn on purpose with
// `write-icon ico`) holds the desktop's pictures the build draws now, read back here from the
// file's own layout: bitmaps bottom-up with a mask, and PNG at 256.
TEST(Icons, TheWindowsIconHoldsTheSamePictures) {
    std::FILE* file = std::fopen(QV_WINDOWS_ICON, "rb");
    ASSERT_NE(file, nullptr) << QV_WINDOWS_ICON;
    std::vector<unsigned char> ico(1 << 20);
    ico.resize(std::fread(ico.data(), 1, ico.size(), file));
    std::fclose(file);
    auto u16 = [&](size_t at) { return unsigned(ico.at(at)) | unsigned(ico.at(at + 1)) << 8; };
    auto u32 = [&](size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    ASSERT_EQ(u16(0), 0u);
    ASSERT_EQ(u16(2), 1u); // an icon
    std::set<int> sizes;
    for (unsigned i = 0; i < u16(4); ++i) {
        const size_t entry = 6 + 16 * i;
        const int size = ico.at(entry) == 0 ? 256 : ico.at(entry);
        SCOPED_TRACE(size);
        sizes.insert(size);
        EXPECT_EQ(ico.at(entry + 1) == 0 ? 256 : ico.at(entry + 1), size);
        EXPECT_EQ(u16(entry + 6), 32u);
        const size_t bytes = u32(entry + 8), at = u32(entry + 12);
        ASSERT_LE(at + bytes, ico.size());
        std::vector<std::uint32_t> pixels;
        if (std::string(ico.begin() + at + 1, ico.begin() + at + 4) == "PNG") {
            const std::string path = TempPath("ico-entry");
            std::FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(ico.data() + at, 1, bytes, out);
            std::fclose(out);
            TImage image;
            std::string error;
            ASSERT_TRUE(ReadPngArgb(path, image, &error)) << error;
            std::remove(path.c_str());
            pixels = image.pixels;
        } else {
            ASSERT_EQ(u32(at), 40u);
            ASSERT_EQ(u32(at + 4), std::uint32_t(size));
            ASSERT_EQ(u32(at + 8), std::uint32_t(2 * size)); // colour and mask
            ASSERT_EQ(u16(at + 14), 32u);
            const size_t maskRow = (size + 31) / 32 * 4;
            ASSERT_EQ(bytes, 40 + size_t(size) * size * 4 + maskRow * size);
            pixels.resize(size_t(size) * size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const size_t row = size - 1 - y; // bottom-up
                    pixels[size_t(y) * size + x] = u32(at + 40 + (row * size + x) * 4);
                    const bool masked = ico.at(at + 40 + size_t(size) * size * 4 + row * maskRow + x / 8) & (0x80 >> (x % 8));
                    EXPECT_EQ(masked, Alpha(pixels[size_t(y) * size + x]) == 0) << x << "," << y;
                }
        }
        EXPECT_EQ(pixels, Icon(size).pixels);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 64, 128, 256}));
}

} // namespace
