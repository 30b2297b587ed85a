#include "platform/Damage.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

bool damageTracking = true;

void TDamage::Reset(int width, int height, int shiftX, int shiftY) {
    shiftX_ = shiftX;
    shiftY_ = shiftY;
    cols_ = width > 0 ? (width + (1 << shiftX) - 1) >> shiftX : 0;
    rows_ = height > 0 ? (height + (1 << shiftY) - 1) >> shiftY : 0;
    flags_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0);
}

void TDamage::Clear() { std::fill(flags_.begin(), flags_.end(), 0); }

void TDamage::MarkAll() { std::fill(flags_.begin(), flags_.end(), 1); }

void TDamage::MarkRect(int x0, int y0, int x1, int y1) {
    for (int r = y0 >> shiftY_; r <= y1 >> shiftY_; ++r) {
        std::uint8_t* row = flags_.data() + static_cast<std::size_t>(r) * cols_;
        std::fill(row + (x0 >> shiftX_), row + (x1 >> shiftX_) + 1, 1);
    }
}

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

namespace {

using i64 = std::int64_t;

// The first i0 <= i < n with a[i] != b[i], or n. Most of what is compared is equal (black on black),
// so four pixels are compared at once where the processor can.
i64 FirstDifference(const std::uint32_t* a, const std::uint32_t* b, i64 i, i64 n) {
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi32(x, y));
        if (equal != 0xFFFF) return i + __builtin_ctz(~equal & 0xFFFF) / 4;
    }
#endif
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

void FillRows(const TSurface& s, int x0, int y0, int x1, int y1, std::uint32_t colour) {
    for (int y = y0; y < y1; ++y) std::fill_n(s.pixels + static_cast<i64>(y) * s.stride + x0, x1 - x0, colour);
}

} // namespace

void TSurfaceTracker::ClearTo(const TSurface& s, std::uint32_t colour) {
    if (damageTracking && backgroundKnown && background == colour) {
        // Already that colour apart from what was drawn since: only the drawn tiles need it again.
        drawn.ForEachRun(s.width, s.height, nullptr, [&](int ax, int ay, int bx, int by) {
            FillRows(s, ax, ay, bx, by, colour);
        });
        changed.Merge(drawn);
    } else {
        FillRows(s, 0, 0, s.width, s.height, colour);
        changed.MarkAll();
    }
    drawn.Clear();
    backgroundKnown = true;
    background = colour;
}

void TSurfaceTracker::CopyOnto(const std::uint32_t* pixels, int width, int height, const TSurface& target, int x,
                               int y) {
    const i64 sw = width, sh = height;
    const i64 dx0 = std::max<i64>(x, 0), dx1 = std::min<i64>(x + sw, target.width);
    const i64 dy0 = std::max<i64>(y, 0), dy1 = std::min<i64>(y + sh, target.height);
    if (dx0 >= dx1 || dy0 >= dy1) return;
    TSurfaceTracker* t = target.tracker;
    const bool self = target.pixels == pixels;
    const bool mirrored = damageTracking && !self && t && mirror == TMirror{target, t->writes, x, y};
    if (t) ++t->writes;
    TDamage* marks = t ? &t->drawn : nullptr;
    if (mirrored) {
        // The target still holds the last copy: bring only the tiles changed since.
        changed.ForEachRun(width, height, &drawn, [&](int ax, int ay, int bx, int by) {
            const i64 cx0 = std::max<i64>(ax + i64(x), dx0), cx1 = std::min<i64>(bx + i64(x), dx1);
            const i64 cy0 = std::max<i64>(ay + i64(y), dy0), cy1 = std::min<i64>(by + i64(y), dy1);
            if (cx0 >= cx1 || cy0 >= cy1) return;
            if (!t->exact) {
                const std::size_t bytes = static_cast<std::size_t>(cx1 - cx0) * sizeof(std::uint32_t);
                for (i64 dy = cy0; dy < cy1; ++dy)
                    std::memcpy(target.pixels + dy * target.stride + cx0, pixels + (dy - y) * sw + (cx0 - x), bytes);
                marks->MarkRect(int(cx0), int(cy0), int(cx1 - 1), int(cy1 - 1));
                return;
            }
            // Only the pixels that differ from what the target holds are written and marked: a
            // circle drawn again where it was, or erased and redrawn, changes nothing to send.
            const i64 n = cx1 - cx0;
            for (i64 dy = cy0; dy < cy1; ++dy) {
                const std::uint32_t* s = pixels + (dy - y) * sw + (cx0 - x);
                std::uint32_t* d = target.pixels + dy * target.stride + cx0;
                for (i64 i = 0; i < n;) {
                    i = FirstDifference(s, d, i, n);
                    if (i == n) break;
                    const i64 start = i;
                    while (i < n && s[i] != d[i]) d[i] = s[i], ++i;
                    marks->MarkSpan(int(dy), int(cx0 + start), int(cx0 + i - 1));
                }
            }
        });
    } else {
        const std::size_t bytes = static_cast<std::size_t>(dx1 - dx0) * sizeof(std::uint32_t);
        // Rows in an order that also copies a surface onto itself correctly.
        const bool upward = y > 0;
        for (i64 k = 0; k < dy1 - dy0; ++k) {
            const i64 dy = upward ? dy1 - 1 - k : dy0 + k;
            std::memmove(target.pixels + dy * target.stride + dx0, pixels + (dy - y) * sw + (dx0 - x), bytes);
        }
        if (marks) marks->MarkRect(int(dx0), int(dy0), int(dx1 - 1), int(dy1 - 1));
    }
    changed.Clear();
    if (self) {
        // Copied onto itself: what it knew of its pixels no longer holds.
        Forget();
    } else if (!t) {
        mirror = TMirror{};
    } else {
        mirror = TMirror{target, t->writes, x, y};
    }
}
