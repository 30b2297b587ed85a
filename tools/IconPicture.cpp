/*
 * Produces icon pixels in three ways: by copying the window's built-in icon, by halving a larger
 * picture, and by running the program itself and cutting its frame to a disc. The last way sets
 * the zoom first, runs the program headless with a single tick queued, then replaces each window
 * pixel's alpha with the share of it the disc covers.
 */
#include "IconPicture.h"

#include "app/Unit1.h"
#include "geometry/Projection.h"
#include "platform/HeadlessBackend.h"

std::vector<std::uint32_t> WindowIcon() {
    const std::uint32_t* icon = QuorvelantisIcon();
    return std::vector<std::uint32_t>(icon, icon + 32 * 32);
}

std::vector<std::uint32_t> Halve(const std::vector<std::uint32_t>& pixels, int size) {
    // An odd size rounds down, leaving the last row and column out of the result.
    const int half = size / 2;
    std::vector<std::uint32_t> out(static_cast<size_t>(half) * half);
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < half; ++x) {
            // Colours weighted by alpha, so that a transparent pixel's colour bleeds into nothing.
            unsigned a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint32_t p = pixels[static_cast<size_t>(2 * y + dy) * size + 2 * x + dx];
                    const unsigned pa = p >> 24;
                    a += pa;
                    r += pa * ((p >> 16) & 0xFF);
                    g += pa * ((p >> 8) & 0xFF);
                    b += pa * (p & 0xFF);
                }
            std::uint32_t& o = out[static_cast<size_t>(y) * half + x];
            // Alpha is the rounded mean of four, while colours are divided by the alpha sum. One
            // opaque red pixel among three clear ones gives a = 255 and r = 65025, so alpha 64 and
            // red 255: a fainter red, not a darker one. The zero case avoids dividing by nothing.
            o = a == 0 ? 0u
                       : ((a + 2) / 4) << 24 | ((r + a / 2) / a) << 16 | ((g + a / 2) / a) << 8 | (b + a / 2) / a;
        }
    return out;
}

namespace {

// How much of the pixel at (x, y) lies inside the disc inscribed in a size x size square, in 0..255:
// 16 x 16 samples a pixel.
unsigned discCover(int x, int y, int size) {
    constexpr int n = 16;
    const double r = size / 2.0;
    unsigned inside = 0;
    for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
            // Samples sit at the centres of the sub-squares, the first 1/32 of a pixel in; r
            // serves as both radius and centre.
            const double px = x + (sx + 0.5) / n - r, py = y + (sy + 0.5) / n - r;
            if (px * px + py * py <= r * r) ++inside;
        }
    // Rounds to the nearest step: 128 samples inside give 128, all 256 give 255.
    return (inside * 255 + n * n / 2) / (n * n);
}

} // namespace

std::vector<std::uint32_t> StartupDisc(int size, int zoom) {
    // Must be set before the run for the frame to use it, and is not put back afterwards.
    scale = zoom;
    THeadlessBackend backend(size, size);
    backend.QueueTick(1);
    if (RunProgram(backend, QuorvelantisMain) != 0) return {};
    std::vector<std::uint32_t> out = backend.WindowPixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint32_t& p = out[static_cast<size_t>(y) * size + x];
            const unsigned cover = discCover(x, y, size);
            p = cover == 0 ? 0u : (cover << 24 | (p & 0xFFFFFF));
        }
    return out;
}
