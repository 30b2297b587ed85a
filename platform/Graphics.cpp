#include "platform/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Raster.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

bool drawingSuspended = false;

void TCanvas::FillRect(const TRect& rect) {
    if (observer_) observer_->FillRectCalled(rect);
    if (drawingSuspended || Brush.get().Style != bsSolid) return;
    const Plotter p(target_, Brush.get().Color);
    if (p.Empty()) return;
    const i64 x0 = std::max<i64>(rect.Left, 0), x1 = std::min<i64>(rect.Right, p.width) - 1;
    const i64 y0 = std::max<i64>(rect.Top, 0), y1 = std::min<i64>(rect.Bottom, p.height) - 1;
    if (x0 > x1 || y0 > y1) return;
    Touch();
    TSurfaceTracker* t = target_.tracker;
    if (t && x0 == 0 && y0 == 0 && x1 == p.width - 1 && y1 == p.height - 1) {
        // The whole surface in one colour: where it already was that colour apart from what was
        // drawn since, only the drawn tiles need it again.
        if (damageTracking && t->backgroundKnown && t->background == p.colour) {
            t->drawn.ForEachRun(target_.width, target_.height, nullptr, [&](int ax, int ay, int bx, int by) {
                FillRows(target_, ax, ay, bx, by, p.colour);
            });
            t->changed.Merge(t->drawn);
        } else {
            FillRows(target_, 0, 0, target_.width, target_.height, p.colour);
            t->changed.MarkAll();
        }
        t->drawn.Clear();
        t->backgroundKnown = true;
        t->background = p.colour;
        return;
    }
    for (i64 y = y0; y <= y1; ++y) p.Span(y, x0, x1);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (observer_) observer_->EllipseCalled(x1, y1, x2, y2);
    if (drawingSuspended) return;
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || x1 == x2 || y1 == y2) return;
    Touch();
    const Plotter fill(target_, Brush.get().Color);
    RasterEllipse(x1, y1, x2, y2, pen, Brush.get().Style == bsSolid ? &fill : nullptr);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (observer_) observer_->ArcCalled(x1, y1, x2, y2, x3, y3, x4, y4);
    if (drawingSuspended) return;
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || x1 == x2 || y1 == y2) return;
    Touch();
    RasterArc(x1, y1, x2, y2, x3, y3, x4, y4, pen);
}

void TCanvas::PolyBezier(const TPoint* points, int pointsHigh) {
    if (observer_) {
        // The trace lists the points themselves: pointsHigh + 1 of them.
        const int count = pointsHigh < 0 ? 0 : pointsHigh == INT_MAX ? INT_MAX : pointsHigh + 1;
        observer_->PolyBezierCalled(points, count);
    }
    if (drawingSuspended) return;
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || !points || pointsHigh < 3) return;
    Touch();
    RasterBezier(points, pointsHigh, pen);
}

void TCanvas::Draw(int x, int y, const TBitmap* source) {
    if (drawingSuspended || !source || !target_.pixels || target_.width <= 0 || target_.height <= 0) return;
    const i64 sw = source->Width(), sh = source->Height();
    if (sw <= 0 || sh <= 0) return;
    const i64 dx0 = std::max<i64>(x, 0), dx1 = std::min<i64>(x + sw, target_.width);
    const i64 dy0 = std::max<i64>(y, 0), dy1 = std::min<i64>(y + sh, target_.height);
    if (dx0 >= dx1 || dy0 >= dy1) return;
    // What the bitmap knows of its pixels is bookkeeping, not content: copying updates it.
    TBitmap& src = const_cast<TBitmap&>(*source);
    const std::uint32_t* pixels = src.pixels_.data();
    const bool self = target_.pixels == pixels;
    const bool mirrored = damageTracking && !self && target_.tracker && src.mirrorTracker_ == target_.tracker &&
                          src.mirrorWrites_ == target_.tracker->writes && src.mirrorX_ == x && src.mirrorY_ == y &&
                          src.mirrorTarget_.pixels == target_.pixels && src.mirrorTarget_.width == target_.width &&
                          src.mirrorTarget_.height == target_.height && src.mirrorTarget_.stride == target_.stride;
    Touch();
    TDamage* marks = target_.tracker ? &target_.tracker->drawn : nullptr;
    if (mirrored) {
        // The target still holds the last copy: bring only the tiles changed since.
        src.tracker_.changed.ForEachRun(src.width_, src.height_, &src.tracker_.drawn, [&](int ax, int ay, int bx, int by) {
            const i64 cx0 = std::max<i64>(ax + i64(x), dx0), cx1 = std::min<i64>(bx + i64(x), dx1);
            const i64 cy0 = std::max<i64>(ay + i64(y), dy0), cy1 = std::min<i64>(by + i64(y), dy1);
            if (cx0 >= cx1 || cy0 >= cy1) return;
            if (!target_.tracker->exact) {
                const std::size_t bytes = static_cast<std::size_t>(cx1 - cx0) * sizeof(std::uint32_t);
                for (i64 dy = cy0; dy < cy1; ++dy)
                    std::memcpy(target_.pixels + dy * target_.stride + cx0, pixels + (dy - y) * sw + (cx0 - x), bytes);
                if (marks) marks->MarkRect(int(cx0), int(cy0), int(cx1 - 1), int(cy1 - 1));
                return;
            }
            // Only the pixels that differ from what the target holds are written and marked: a
            // circle drawn again where it was, or erased and redrawn, changes nothing to send.
            const i64 n = cx1 - cx0;
            for (i64 dy = cy0; dy < cy1; ++dy) {
                const std::uint32_t* s = pixels + (dy - y) * sw + (cx0 - x);
                std::uint32_t* d = target_.pixels + dy * target_.stride + cx0;
                for (i64 i = 0; i < n;) {
                    i = FirstDifference(s, d, i, n);
                    if (i == n) break;
                    const i64 start = i;
                    while (i < n && s[i] != d[i]) d[i] = s[i], ++i;
                    if (marks) marks->MarkSpan(int(dy), int(cx0 + start), int(cx0 + i - 1));
                }
            }
        });
    } else {
        const std::size_t bytes = static_cast<std::size_t>(dx1 - dx0) * sizeof(std::uint32_t);
        // Rows in an order that also copies a bitmap onto itself correctly.
        const bool upward = y > 0;
        for (i64 k = 0; k < dy1 - dy0; ++k) {
            const i64 dy = upward ? dy1 - 1 - k : dy0 + k;
            std::memmove(target_.pixels + dy * target_.stride + dx0, pixels + (dy - y) * sw + (dx0 - x), bytes);
        }
        if (marks) marks->MarkRect(int(dx0), int(dy0), int(dx1 - 1), int(dy1 - 1));
    }
    src.tracker_.changed.Clear();
    if (self || !target_.tracker) {
        src.mirrorTracker_ = nullptr;
        if (self) src.Forget();
        return;
    }
    src.mirrorTracker_ = target_.tracker;
    src.mirrorWrites_ = target_.tracker->writes;
    src.mirrorTarget_ = target_;
    src.mirrorX_ = x;
    src.mirrorY_ = y;
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }

void TBitmap::SetHeight(int height) { Resize(width_, height); }

void TBitmap::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != width_ || height != height_) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
        const int w = std::min(width, width_), h = std::min(height, height_);
        for (int y = 0; y < h; ++y)
            std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, w,
                        pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
        pixels_.swap(pixels);
        width_ = width;
        height_ = height;
        tracker_.Reset(width, height);
        mirrorTracker_ = nullptr;
    }
    canvas_.SetTarget(OwnSurface());
}

void TBitmap::Forget() {
    // Enough for the next whole clear to fill everything and the next copy to copy everything;
    // cheap, since some callers take the writable pixels once per pixel.
    tracker_.backgroundKnown = false;
    mirrorTracker_ = nullptr;
}
