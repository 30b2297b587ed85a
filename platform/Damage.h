// What a frame wrote, so that the next frame clears and copies only that: a flag per tile, by
// default of 16 x 8 pixels (a tile's row is one 64-byte cache line). Frames touch a small part of a
// large screen; tiles let a frame clear and copy only that part, in address order, which the memory
// system serves far faster than the same pixels in the order they were drawn. Of 16 x 1, 16 x 2,
// 16 x 4, 16 x 8, 16 x 16, 16 x 32 and 32 x 8, frames measured fastest with 16 x 8: fewer, longer
// runs outweigh the bytes they copy that did not change. A window on a remote display uses tiles of
// one pixel, so that what is sent hugs what changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Which tiles of a surface were marked.
class TDamage {
public:
    static constexpr int kShiftX = 4, kShiftY = 3;

    // Tiles of (1 << shiftX) x (1 << shiftY) pixels.
    void Reset(int width, int height, int shiftX = kShiftX, int shiftY = kShiftY);
    void Clear();
    void MarkAll();
    void MarkPixel(int x, int y) { flags_[static_cast<std::size_t>(y >> shiftY_) * cols_ + (x >> shiftX_)] = 1; }
    // Pixels x0..x1 (inclusive) of row y, all inside the surface.
    void MarkSpan(int y, int x0, int x1) {
        const int c0 = x0 >> shiftX_, c1 = x1 >> shiftX_;
        std::uint8_t* row = flags_.data() + static_cast<std::size_t>(y >> shiftY_) * cols_;
        std::memset(row + c0, 1, static_cast<std::size_t>(c1 - c0 + 1));
    }
    // Pixels x0..x1 of rows y0..y1 (inclusive), all inside the surface.
    void MarkRect(int x0, int y0, int x1, int y1);
    void Merge(const TDamage& other);
    // Whether both have the same tiles over the same surface size.
    bool SameTiles(const TDamage& o) const {
        return shiftX_ == o.shiftX_ && shiftY_ == o.shiftY_ && cols_ == o.cols_ && rows_ == o.rows_;
    }

    // Calls f(x0, y0, x1, y1) (pixels, half-open, clipped to width x height) for each run of
    // marked tiles in a tile row, with `also` (when given) counted as marked too: row by row and
    // left to right.
    template <class F>
    void ForEachRun(int width, int height, const TDamage* also, F f) const {
        ForEachStripRun(width, height, also, 1, f);
    }

    // Calls f(x0, y0, x1, y1) (pixels, half-open, clipped to width x height) for each run of tile
    // columns with a tile marked (in this or in `also`, when given) within a strip of stripTiles tile
    // rows, from the strip's first to its last tile row marked in the run: strip by strip, left to
    // right.
    template <class F>
    void ForEachStripRun(int width, int height, const TDamage* also, int stripTiles, F f) const {
        const auto at = [&](const TDamage* d, int r, int c) {
            return d->flags_.data() + static_cast<std::size_t>(r) * cols_ + c;
        };
        for (int r0 = 0; r0 < rows_; r0 += stripTiles) {
            const int r1 = r0 + stripTiles < rows_ ? r0 + stripTiles : rows_;
            const auto marked = [&](int r, int c) { return *at(this, r, c) | (also ? *at(also, r, c) : 0); };
            const auto column = [&](int c) {
                std::uint8_t m = 0;
                for (int r = r0; r < r1; ++r) m |= marked(r, c);
                return m != 0;
            };
            // Eight columns at a time where nothing is marked, as most of a frame's are.
            const auto none8 = [&](int c) {
                std::uint64_t w = 0;
                for (int r = r0; r < r1; ++r) w |= Word(at(this, r, c)) | (also ? Word(at(also, r, c)) : 0);
                return w == 0;
            };
            int c = 0;
            while (c < cols_) {
                while (c + 8 <= cols_ && none8(c)) c += 8;
                while (c < cols_ && !column(c)) ++c;
                if (c == cols_) break;
                const int start = c;
                while (c < cols_ && column(c)) ++c;
                int top = r1, bottom = r0;
                for (int r = r0; r < r1; ++r)
                    for (int k = start; k < c; ++k)
                        if (marked(r, k)) {
                            top = r < top ? r : top;
                            bottom = r + 1;
                            break;
                        }
                const int x1 = c << shiftX_ < width ? c << shiftX_ : width;
                const int y1 = bottom << shiftY_ < height ? bottom << shiftY_ : height;
                f(start << shiftX_, top << shiftY_, x1, y1);
            }
        }
    }
    int TileHeight() const { return 1 << shiftY_; }

private:
    static std::uint64_t Word(const std::uint8_t* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    int shiftX_ = kShiftX, shiftY_ = kShiftY;
    int cols_ = 0, rows_ = 0;
    std::vector<std::uint8_t> flags_;
};
