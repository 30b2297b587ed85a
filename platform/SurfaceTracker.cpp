#include "platform/SurfaceTracker.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void TSurfaceTracker::Reset(int width, int height, int shiftX, int shiftY) {
    drawn_.Reset(width, height, shiftX, shiftY);
    changed_.Reset(width, height, shiftX, shiftY);
    changed_.MarkAll();
    backgroundKnown_ = false;
    mirror_ = TMirror{};
    unfinished_ = false;
}

void TSurfaceTracker::ResetWindow(int width, int height, bool exactCopies) {
    // Lenders reclaim before they replace the pixels; whatever is still lent is gone.
    Drop();
    if (exactCopies)
        Reset(width, height, 0, 0);
    else
        Reset(width, height);
    exact_ = exactCopies;
    ++writes_;
}

void TSurfaceTracker::Sent() {
    drawn_.Clear();
    changed_.Clear();
    backgroundKnown_ = false;
}

void TSurfaceTracker::Reclaim() {
    if (TBorrower* b = borrower_) {
        borrower_ = nullptr;
        unfinished_ = unfinished_ || b->Composing();
        b->GiveBack(true);
    }
}

void TSurfaceTracker::Drop() {
    if (TBorrower* b = borrower_) {
        borrower_ = nullptr;
        b->GiveBack(false);
    }
}

bool TSurfaceTracker::TakeLentFrame(const TBorrower* borrower, TSurfaceTracker& source, const TSurface& self,
                                    bool whole) {
    if (!borrower_) return false;
    if (borrower_ != borrower || !whole) {
        Reclaim();
        return false;
    }
    // Copied elsewhere since its last copy here, the source no longer knows what changed since.
    if (!tracking_ || !(source.mirror_ == TMirror{self, writes_, 0, 0}) || !drawn_.SameTiles(source.drawn_)) {
        drawn_.MarkAll();
    } else {
        drawn_.Merge(source.changed_);
        drawn_.Merge(source.drawn_);
    }
    ++writes_;
    source.changed_.Clear();
    source.mirror_ = TMirror{self, writes_, 0, 0};
    unfinished_ = false;
    return true;
}

bool TSurfaceTracker::Copied(bool whole, bool sourceBorrows) {
    if (whole) unfinished_ = false;
    return lends_ && tracking_ && whole && !exact_ && !borrower_ && !sourceBorrows;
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
    for (int y = y0; y < y1; ++y) std::fill_n(s.Pixels() + static_cast<i64>(y) * s.Stride() + x0, x1 - x0, colour);
}

} // namespace

void TSurfaceTracker::ClearTo(const TSurface& s, std::uint32_t colour) {
    if (tracking_ && backgroundKnown_ && background_ == colour) {
        // Already that colour apart from what was drawn since: only the drawn tiles need it again.
        drawn_.ForEachRun(s.Width(), s.Height(), nullptr, [&](int ax, int ay, int bx, int by) {
            FillRows(s, ax, ay, bx, by, colour);
        });
        changed_.Merge(drawn_);
    } else {
        FillRows(s, 0, 0, s.Width(), s.Height(), colour);
        changed_.MarkAll();
    }
    drawn_.Clear();
    backgroundKnown_ = true;
    background_ = colour;
}

void TSurfaceTracker::CopyOnto(const std::uint32_t* pixels, int width, int height, const TSurface& target, int x,
                               int y) {
    const i64 sw = width, sh = height;
    const i64 dx0 = std::max<i64>(x, 0), dx1 = std::min<i64>(x + sw, target.Width());
    const i64 dy0 = std::max<i64>(y, 0), dy1 = std::min<i64>(y + sh, target.Height());
    if (dx0 >= dx1 || dy0 >= dy1) return;
    TSurfaceTracker* t = target.Tracker();
    const bool self = target.Pixels() == pixels;
    const bool mirrored = tracking_ && !self && t && mirror_ == TMirror{target, t->writes_, x, y};
    if (t) ++t->writes_;
    TDamage* marks = t ? &t->drawn_ : nullptr;
    if (mirrored) {
        // The target still holds the last copy: bring only the tiles changed since.
        changed_.ForEachRun(width, height, &drawn_, [&](int ax, int ay, int bx, int by) {
            const i64 cx0 = std::max<i64>(ax + i64(x), dx0), cx1 = std::min<i64>(bx + i64(x), dx1);
            const i64 cy0 = std::max<i64>(ay + i64(y), dy0), cy1 = std::min<i64>(by + i64(y), dy1);
            if (cx0 >= cx1 || cy0 >= cy1) return;
            if (!t->exact_) {
                const std::size_t bytes = static_cast<std::size_t>(cx1 - cx0) * sizeof(std::uint32_t);
                for (i64 dy = cy0; dy < cy1; ++dy)
                    std::memcpy(target.Pixels() + dy * target.Stride() + cx0, pixels + (dy - y) * sw + (cx0 - x), bytes);
                marks->MarkRect(int(cx0), int(cy0), int(cx1 - 1), int(cy1 - 1));
                return;
            }
            // Only the pixels that differ from what the target holds are written and marked: a
            // circle drawn again where it was, or erased and redrawn, changes nothing to send.
            const i64 n = cx1 - cx0;
            for (i64 dy = cy0; dy < cy1; ++dy) {
                const std::uint32_t* s = pixels + (dy - y) * sw + (cx0 - x);
                std::uint32_t* d = target.Pixels() + dy * target.Stride() + cx0;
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
            std::memmove(target.Pixels() + dy * target.Stride() + dx0, pixels + (dy - y) * sw + (dx0 - x), bytes);
        }
        if (marks) marks->MarkRect(int(dx0), int(dy0), int(dx1 - 1), int(dy1 - 1));
    }
    changed_.Clear();
    if (self) {
        // Copied onto itself: what it knew of its pixels no longer holds.
        Forget();
    } else if (!t) {
        mirror_ = TMirror{};
    } else {
        mirror_ = TMirror{target, t->writes_, x, y};
    }
}
