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

struct TSurfaceTracker;

// A bitmap drawing straight into a window's pixels, lent to it by their tracker (see
// TSurfaceTracker::lends).
class TBorrower {
public:
    // The lender's pixels are about to be written by another or replaced: take the picture back
    // into memory of your own, copying it when `keep` (false: the pixels are already gone).
    virtual void GiveBack(bool keep) = 0;
    // Whether it was drawn on since it was last copied onto the lender: the pixels then hold a frame
    // still being composed, which must not be shown.
    virtual bool Composing() const = 0;

protected:
    ~TBorrower() = default;
};

// A view of 32-bit 0x00RRGGBB pixels; stride is in pixels. A tracker, when given, is kept up to
// date by every canvas call that writes; every canvas on the same pixels must share it.
struct TSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    TSurfaceTracker* tracker = nullptr;
    bool operator==(const TSurface& o) const {
        return pixels == o.pixels && width == o.width && height == o.height && stride == o.stride &&
               tracker == o.tracker;
    }
    bool operator!=(const TSurface& o) const { return !(*this == o); }
};

// Where a surface was last copied to, and how many writes its target had seen by then: while the
// same copy meets the same count, the target still holds the last copy.
struct TMirror {
    TSurface target;
    unsigned long writes = 0;
    int x = 0, y = 0;
    bool operator==(const TMirror& o) const {
        return target == o.target && writes == o.writes && x == o.x && y == o.y;
    }
};

// What is known about a surface's pixels, and the policy that follows from it: a clear repaints only
// what was drawn since the surface was last that colour, a copy brings only what changed since the
// target last received it, and what either wrote is marked for the window to send.
struct TSurfaceTracker {
    TDamage drawn;   // drawn since the whole surface was last filled with `background`
    TDamage changed; // changed since its pixels were last copied out
    bool backgroundKnown = false;
    std::uint32_t background = 0;
    // Counts the canvas calls that wrote (or may have written) to the surface.
    unsigned long writes = 0;
    // Copies onto the surface compare before they write, and mark only the pixels that differ: for
    // a window whose every sent pixel crosses a connection. It costs reading what is there.
    bool exact = false;
    // As a source: where its pixels were last copied to (no target: nowhere that still holds them).
    TMirror mirror;
    // As a window's: its pixels are read only while they are sent, so a bitmap of the same size
    // copied onto them at (0, 0) may go on drawing in them, and its next copy there then copies
    // nothing. The lender gives them back (Reclaim) before anyone else writes them and before
    // they are replaced or freed. Never for an exact window, whose copies compare old and new.
    bool lends = false;
    TBorrower* borrower = nullptr;
    // Taken back in the middle of a frame: the pixels hold that frame as far as it got, and are not
    // to be sent until a whole copy has replaced them.
    bool unfinished = false;

    TSurfaceTracker() = default;
    TSurfaceTracker(const TSurfaceTracker&) = delete;
    TSurfaceTracker& operator=(const TSurfaceTracker&) = delete;
    ~TSurfaceTracker() { Drop(); }
    // Takes lent pixels back, their picture copied into the borrower's own memory.
    void Reclaim() {
        if (TBorrower* b = borrower) {
            borrower = nullptr;
            unfinished = unfinished || b->Composing();
            b->GiveBack(true);
        }
    }
    // Takes lent pixels back that are already gone: the borrower keeps an older picture, and knows
    // nothing of it.
    void Drop() {
        if (TBorrower* b = borrower) {
            borrower = nullptr;
            b->GiveBack(false);
        }
    }
    // Whether a frame is being composed in the lent pixels (not to be sent yet).
    bool Composing() const { return unfinished || (borrower && borrower->Composing()); }

    // Fills the whole of `s`, this tracker's surface, with `colour`.
    void ClearTo(const TSurface& s, std::uint32_t colour);
    // Copies `pixels`, this tracker's surface of width x height, onto `target` with its top-left
    // corner at (x, y), clipped to the target.
    void CopyOnto(const std::uint32_t* pixels, int width, int height, const TSurface& target, int x, int y);
    // The pixels were written behind the tracker's back: the next clear fills everything and the
    // next copy copies everything.
    void Forget() {
        backgroundKnown = false;
        mirror = TMirror{};
    }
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
        // Lenders reclaim before they replace the pixels; whatever is still lent is gone.
        Drop();
        if (exactCopies)
            Reset(width, height, 0, 0);
        else
            Reset(width, height);
        exact = exactCopies;
        ++writes;
    }
    // Everything changed.
    void Reset(int width, int height, int shiftX = TDamage::kShiftX, int shiftY = TDamage::kShiftY) {
        drawn.Reset(width, height, shiftX, shiftY);
        changed.Reset(width, height, shiftX, shiftY);
        changed.MarkAll();
        backgroundKnown = false;
        mirror = TMirror{};
        unfinished = false;
    }
};

// Whether clears and copies may skip unchanged pixels. Off, every clear fills the whole surface and
// every copy copies all of it: the plain path the tracked one must match pixel for pixel.
extern bool damageTracking;
