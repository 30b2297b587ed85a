// What a frame wrote, so that the next frame clears and copies only that.
//
// Two records:
// - tiles, one flag each: what was drawn or changed since the last copy out (a bitmap's, into a
//   window) or send (a window's, to the display). Copies go tile row by tile row, in address order,
//   which the memory system serves far faster than the same pixels in the order they were drawn. A
//   window on a remote display uses tiles of one pixel, so that what is sent hugs what changed.
// - spans, exact to the pixel: what a bitmap's canvas drew since its last clear. The next clear
//   writes those pixels alone: a frame lights a few tens of thousands of a screen's millions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Pixels x0..x1 (inclusive) of row y.
struct TSpan {
    std::int32_t y, x0, x1;
};

// Which pixels of a surface were marked: a flag per tile and, where asked for, the exact spans too.
// The span list has room for an eighth of the surface's pixels as single-pixel spans, taken at
// Reset and never grown; once it overflows only the tiles tell what was marked.
class TDamage {
public:
    static constexpr int kShiftX = 4, kShiftY = 2;

    // Tiles of (1 << shiftX) x (1 << shiftY) pixels, and with `spans` the exact spans as well.
    void Reset(int width, int height, int shiftX = kShiftX, int shiftY = kShiftY, bool spans = false);

    void Clear();
    void MarkAll();
    void MarkPixel(int x, int y) {
        flags_[static_cast<std::size_t>(y >> shiftY_) * cols_ + (x >> shiftX_)] = 1;
        if (spans_) AddPixel(x, y);
    }
    // Pixels x0..x1 (inclusive) of row y, all inside the surface.
    void MarkSpan(int y, int x0, int x1) {
        std::uint8_t* row = flags_.data() + static_cast<std::size_t>(y >> shiftY_) * cols_;
        for (int c = x0 >> shiftX_; c <= x1 >> shiftX_; ++c) row[c] = 1;
        if (spans_) Add(TSpan{y, x0, x1});
    }
    // Pixels x0..x1 of rows y0..y1 (inclusive), all inside the surface.
    void MarkRect(int x0, int y0, int x1, int y1);
    // Adds the tiles `other` (of the same size and tiles) marked; spans, where kept, stop telling.
    void Merge(const TDamage& other);

    // Calls f(x0, y0, x1, y1) (pixels, half-open, clipped to width x height) for each run of
    // marked tiles in a tile row, with `also` (when given) counted as marked too: row by row and left
    // to right, in address order, which is the fastest order to copy pixels in.
    template <class F>
    void ForEachRun(int width, int height, const TDamage* also, F f) const {
        for (int r = 0; r < rows_; ++r) {
            const std::uint8_t* a = flags_.data() + static_cast<std::size_t>(r) * cols_;
            const std::uint8_t* b = also ? also->flags_.data() + static_cast<std::size_t>(r) * cols_ : nullptr;
            int c = 0;
            while (c < cols_) {
                // Most tiles are untouched: skip them eight at a time.
                while (c + 8 <= cols_ && !Word(a + c) && !(b && Word(b + c))) c += 8;
                while (c < cols_ && !(a[c] | (b ? b[c] : 0))) ++c;
                if (c == cols_) break;
                const int start = c;
                while (c < cols_ && (a[c] | (b ? b[c] : 0))) ++c;
                const int x1 = c << shiftX_ < width ? c << shiftX_ : width;
                const int y1 = (r + 1) << shiftY_ < height ? (r + 1) << shiftY_ : height;
                f(start << shiftX_, r << shiftY_, x1, y1);
            }
        }
    }

    // The same for the exact spans, in the order marked (runs may overlap), where they are kept and
    // complete; otherwise the tiles' runs.
    template <class F>
    void ForEachSpan(int width, int height, F f) const {
        if (!spans_ || overflowed_) {
            ForEachRun(width, height, nullptr, f);
            return;
        }
        for (std::size_t i = 0; i < count_; ++i) f(spans_[i].x0, spans_[i].y, spans_[i].x1 + 1, spans_[i].y + 1);
    }

private:
    static std::uint64_t Word(const std::uint8_t* p) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    // Outlines come pixel by pixel, mostly next to the pixel before: those lengthen the last span.
    void AddPixel(int x, int y) {
        if (count_) {
            TSpan& last = spans_[count_ - 1];
            if (last.y == y && x >= last.x0 - 1 && x <= last.x1 + 1) {
                if (x < last.x0) last.x0 = x;
                if (x > last.x1) last.x1 = x;
                return;
            }
        }
        Add(TSpan{y, x, x});
    }
    void Add(const TSpan& s) {
        if (count_ < capacity_)
            spans_[count_++] = s;
        else
            overflowed_ = true;
    }

    int shiftX_ = kShiftX, shiftY_ = kShiftY;
    int cols_ = 0, rows_ = 0;
    std::vector<std::uint8_t> flags_;
    // Left uninitialised until used, so that the room costs no memory a frame does not touch.
    std::unique_ptr<TSpan[]> spans_;
    std::size_t count_ = 0, capacity_ = 0;
    bool overflowed_ = false;
};

// What is known about a surface's pixels, so that clearing and copying can skip what did not
// change: what was drawn since the whole surface was last filled with `background`, and what
// changed since its pixels were last copied out.
struct TSurfaceTracker {
    TDamage drawn;
    TDamage changed;
    bool backgroundKnown = false;
    std::uint32_t background = 0;
    // Counts the canvas calls that wrote (or may have written) to the surface.
    unsigned long writes = 0;
    // Copies onto the surface compare before they write, and mark only the pixels that differ: for
    // a window whose every sent pixel crosses a connection. It costs reading what is there.
    bool exact = false;
    // After what was marked has been sent on: nothing is marked any more, and so nothing is known of
    // what was drawn since the last fill.
    void Sent() {
        drawn.Clear();
        changed.Clear();
        backgroundKnown = false;
    }
    // For a window whose pixels were just replaced: no copy made before may count as still there.
    // An exact one (a remote display's) keeps single-pixel tiles, marked only where copies change
    // something.
    void ResetWindow(int width, int height, bool exactCopies) {
        if (exactCopies)
            Reset(width, height, 0, 0);
        else
            Reset(width, height);
        exact = exactCopies;
        ++writes;
    }
    // Tiles, everything changed.
    void Reset(int width, int height, int shiftX = TDamage::kShiftX, int shiftY = TDamage::kShiftY) {
        drawn.Reset(width, height, shiftX, shiftY);
        changed.Reset(width, height, shiftX, shiftY);
        Restart();
    }
    // A bitmap's: what was drawn is kept as exact spans too, for the next clear; everything changed.
    void ResetBitmap(int width, int height) {
        drawn.Reset(width, height, TDamage::kShiftX, TDamage::kShiftY, true);
        changed.Reset(width, height);
        Restart();
    }

private:
    void Restart() {
        changed.MarkAll();
        backgroundKnown = false;
    }
};

// A view of 32-bit 0x00RRGGBB pixels; stride is in pixels. A tracker, when given, is kept up to
// date by every canvas call that writes; every canvas on the same pixels must share it.
struct TSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    TSurfaceTracker* tracker = nullptr;
};

// Whether clears and copies may skip unchanged pixels. Off, every clear fills the whole surface and
// every copy copies all of it: the plain path the tracked one must match pixel for pixel.
extern bool damageTracking;
