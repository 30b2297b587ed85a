// A canvas drawing into a buffer whose border holds a sentinel colour, so that any write outside
// the drawing area shows, and what it drew: as pixels, and its calls as trace lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CallLog.h"
#include "platform/Graphics.h"

using Pixel = std::pair<int, int>; // (x, y)
using PixelSet = std::set<Pixel>;

constexpr std::uint32_t kGuard = 0x00C0FFEE;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kRed = 0x00FF0000;

// A w x h drawing area, black, inside a larger buffer whose border holds kGuard.
class GuardedTarget {
public:
    GuardedTarget(int w, int h, int guard = 16)
        : w_(w), h_(h), g_(guard), pitch_(w + 2 * guard),
          buffer_(static_cast<std::size_t>(pitch_) * (h + 2 * guard), kGuard) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) At(x, y) = 0;
    }
    TSurface Surface() { return TSurface{&buffer_[static_cast<std::size_t>(g_) * pitch_ + g_], w_, h_, pitch_}; }
    std::uint32_t& At(int x, int y) { return buffer_[static_cast<std::size_t>(y + g_) * pitch_ + x + g_]; }
    std::uint32_t At(int x, int y) const { return buffer_[static_cast<std::size_t>(y + g_) * pitch_ + x + g_]; }
    bool GuardIntact() const {
        for (int y = 0; y < h_ + 2 * g_; ++y)
            for (int x = 0; x < pitch_; ++x) {
                const bool inside = x >= g_ && x < g_ + w_ && y >= g_ && y < g_ + h_;
                if (!inside && buffer_[static_cast<std::size_t>(y) * pitch_ + x] != kGuard) return false;
            }
        return true;
    }
    // The pixels of the given colour.
    PixelSet Lit(std::uint32_t colour = kWhite) const {
        PixelSet s;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (At(x, y) == colour) s.insert({x, y});
        return s;
    }
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    int w_, h_, g_, pitch_;
    std::vector<std::uint32_t> buffer_;
};

// A canvas on a guarded target with a white pen and a clear brush, as the program draws.
struct Scene {
    GuardedTarget target;
    TCanvas canvas;
    Scene(int w, int h) : target(w, h) {
        canvas.SetTarget(target.Surface());
        // The canvas copies a pen's and a brush's attributes; it keeps no reference to them.
        TPen pen;
        pen.Color = clWhite;
        canvas.Pen = &pen;
        TBrush brush;
        brush.Style = bsClear;
        canvas.Brush = &brush;
    }
};

// Each call as the replay tool's trace prints it.
inline std::vector<std::string> TraceLines(const std::vector<CanvasCall>& calls) {
    std::vector<std::string> lines;
    for (const CanvasCall& c : calls) lines.push_back(TraceLine(c));
    return lines;
}
