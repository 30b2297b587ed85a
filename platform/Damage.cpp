/*
 * Keeps one byte per tile, row after row, holding 0 or 1, so that marking is a fill and merging a
 * bitwise OR. Reset must size the grid before anything is marked.
 */
#include "platform/Damage.h"

#include <algorithm>

void TDamage::Reset(int width, int height, int shiftX, int shiftY) {
    shiftX_ = shiftX;
    shiftY_ = shiftY;
    // Rounds up so a partial last tile counts: width 100 with shift 4 gives 115 >> 4 = 7 columns.
    cols_ = width > 0 ? (width + (1 << shiftX) - 1) >> shiftX : 0;
    rows_ = height > 0 ? (height + (1 << shiftY) - 1) >> shiftY : 0;
    flags_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0);
}

void TDamage::Clear() { std::fill(flags_.begin(), flags_.end(), 0); }

void TDamage::MarkAll() { std::fill(flags_.begin(), flags_.end(), 1); }

void TDamage::MarkRect(int x0, int y0, int x1, int y1) {
    for (int r = y0 >> shiftY_; r <= y1 >> shiftY_; ++r) {
        std::uint8_t* row = flags_.data() + static_cast<std::size_t>(r) * cols_;
        // The + 1 includes the tile holding x1.
        std::fill(row + (x0 >> shiftX_), row + (x1 >> shiftX_) + 1, 1);
    }
}

// Matches flags by index alone, so they describe the same pixels only when SameTiles holds.
void TDamage::Merge(const TDamage& other) {
    const std::size_t n = std::min(flags_.size(), other.flags_.size());
    std::uint8_t* a = flags_.data();
    const std::uint8_t* b = other.flags_.data();
    std::size_t i = 0;
    // Eight flags at a time: this runs over every tile of the screen once a frame.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        x |= y;
        std::memcpy(a + i, &x, 8);
    }
    for (; i < n; ++i) a[i] |= b[i];
}
