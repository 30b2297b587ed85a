#include "platform/Graphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Every shape is worked out in 64-bit integers and doubles: the callers pass boxes reaching far
// outside the target, and int coordinates anywhere in their range must neither overflow nor cost
// more than the visible part. Only columns and rows inside the target are ever visited.

namespace {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;

// Writes one colour into the target, dropping whatever falls outside it.
struct Plotter {
    std::uint32_t* pixels;
    i64 width, height, stride;
    std::uint32_t colour;

    TDamage* drawn;

    Plotter(const TSurface& s, TColor c)
        : pixels(s.pixels), width(s.width), height(s.height), stride(s.stride), colour(ColorToPixel(c)),
          drawn(s.tracker ? &s.tracker->drawn : nullptr) {}
    bool Empty() const { return !pixels || width <= 0 || height <= 0; }
    void operator()(i64 x, i64 y) const {
        // One unsigned comparison per axis also rejects the negative side.
        if (static_cast<std::uint64_t>(x) < static_cast<std::uint64_t>(width) &&
            static_cast<std::uint64_t>(y) < static_cast<std::uint64_t>(height)) {
            pixels[y * stride + x] = colour;
            if (drawn) drawn->MarkPixel(static_cast<int>(x), static_cast<int>(y));
        }
    }
    // Fills x0 <= x <= x1 of row y, already clipped by the caller.
    void Span(i64 y, i64 x0, i64 x1) const {
        std::uint32_t* row = pixels + y * stride;
        for (i64 x = x0; x <= x1; ++x) row[x] = colour;
        if (drawn) drawn->MarkSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
    }
};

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

// The ellipse inscribed in a box, in doubled coordinates so that its half-integer centre and
// semi-axes are exact integers.
struct EllipseBox {
    i64 left, top, right, bottom; // corners sorted; right and bottom are excluded
    i64 sx, sy;                   // twice the centre
    i64 ax, by;                   // twice the semi-axes
    bool Empty() const { return right == left || bottom == top; }
};

EllipseBox MakeBox(int x1, int y1, int x2, int y2) {
    EllipseBox e;
    e.left = std::min<i64>(x1, x2);
    e.right = std::max<i64>(x1, x2);
    e.top = std::min<i64>(y1, y2);
    e.bottom = std::max<i64>(y1, y2);
    e.sx = e.left + e.right - 1;
    e.sy = e.top + e.bottom - 1;
    e.ax = e.right - e.left - 1;
    e.by = e.bottom - e.top - 1;
    return e;
}

// The pixel offset nearest the real offset t2 / 2 (t2 >= 0), in doubled units, on the grid of
// offsets whose doubled values have the given parity; a tie goes outward so that the outline is
// symmetric about the centre. Never beyond limit2, the doubled semi-axis (same parity).
i64 NearestOffset2(double t2, i64 parity, i64 limit2) {
    // t is never negative, so truncation is the floor.
    const double t = std::min(t2, static_cast<double>(limit2)) * 0.5;
    const i64 off2 = parity ? 2 * static_cast<i64>(t) + 1 : 2 * static_cast<i64>(t + 0.5);
    return std::min(off2, limit2);
}

// Half of a doubled coordinate that is known to be even (so the shift is exact for negatives too).
inline i64 Half(i64 v2) { return v2 >> 1; }

// Calls plot(x, y) for the outline pixels of the ellipse that lie inside a width x height target
// (a pixel may come more than once). Where the curve is no steeper than 45 degrees each column
// takes its nearest row, elsewhere each row its nearest column; each pass goes one column or row
// past the 45-degree point so that the two meet without a gap.
template <class Plot>
void TraceOutline(const EllipseBox& e, i64 width, i64 height, const Plot& plot) {
    const i64 x0 = std::max<i64>(e.left, 0), x1 = std::min<i64>(e.right - 1, width - 1);
    const i64 y0 = std::max<i64>(e.top, 0), y1 = std::min<i64>(e.bottom - 1, height - 1);
    if (x0 > x1 || y0 > y1) return;
    if (e.ax == 0 || e.by == 0) { // one pixel wide or high: the box itself
        for (i64 y = y0; y <= y1; ++y)
            for (i64 x = x0; x <= x1; ++x) plot(x, y);
        return;
    }
    const double a = static_cast<double>(e.ax), b = static_cast<double>(e.by);
    const double diagonal = std::sqrt(a * a + b * b);
    // Axis ratios, exactly 1 for a circle: a multiplication per pixel instead of a division.
    const double ba = b / a, ab = a / b;

    // One pass along an axis: for each line across it (a column, or a row) within reach of the
    // centre, the nearest pixel on the other axis, on both sides. `along` and `across` are the
    // doubled centre and semi-axis of each; `lo`..`hi` the visible lines; `at(line, offset)` plots.
    auto pass = [](double reach, i64 lo, i64 hi, i64 along2, i64 alongSemi2, i64 across2, i64 acrossSemi2,
                   double ratio, const auto& at) {
        const i64 first = static_cast<i64>(std::max<double>(lo, std::ceil((along2 - reach) * 0.5)));
        const i64 last = static_cast<i64>(std::min<double>(hi, std::floor((along2 + reach) * 0.5)));
        for (i64 k = first; k <= last; ++k) {
            const i64 d = std::abs(2 * k - along2);
            const double t = std::sqrt(static_cast<double>(alongSemi2 - d) * static_cast<double>(alongSemi2 + d)) * ratio;
            const i64 off = NearestOffset2(t, across2 & 1, acrossSemi2);
            at(k, Half(across2 - off));
            at(k, Half(across2 + off));
        }
    };
    // Columns where the curve is no steeper than 45 degrees (and one past), then rows elsewhere.
    pass(a * a / diagonal + 2.0, x0, x1, e.sx, e.ax, e.sy, e.by, ba, [&](i64 x, i64 y) { plot(x, y); });
    pass(b * b / diagonal + 2.0, y0, y1, e.sy, e.by, e.sx, e.ax, ab, [&](i64 y, i64 x) { plot(x, y); });
}

// Fills the pixels strictly inside the real ellipse (the outline is drawn over its edge after).
void FillInside(const EllipseBox& e, const Plotter& p) {
    if (e.ax == 0 || e.by == 0) return;
    const i64 y0 = std::max<i64>(e.top, 0), y1 = std::min<i64>(e.bottom - 1, p.height - 1);
    const double a = static_cast<double>(e.ax), b = static_cast<double>(e.by);
    for (i64 y = y0; y <= y1; ++y) {
        const i64 v = std::abs(2 * y - e.sy);
        const double u = a * std::sqrt(static_cast<double>(e.by - v) * static_cast<double>(e.by + v)) / b;
        // |2x - sx| < u
        const double lo = std::floor((e.sx - u) * 0.5) + 1.0, hi = std::ceil((e.sx + u) * 0.5) - 1.0;
        const i64 xa = static_cast<i64>(std::max(lo, 0.0));
        const i64 xb = static_cast<i64>(std::min(hi, static_cast<double>(p.width - 1)));
        if (xa <= xb) p.Span(y, xa, xb);
    }
}

// Which directions from the centre an arc covers: counter-clockwise on the screen from start to
// end. Directions are kept with y pointing up so that counter-clockwise has its usual sign.
class ArcSweep {
public:
    ArcSweep(const EllipseBox& e, int x3, int y3, int x4, int y4) : sx_(e.sx), sy_(e.sy) {
        Direction(x3, y3, s_);
        Direction(x4, y4, e_);
        // A ray from the centre through the centre itself has no direction: take it pointing right.
        if (s_[0] == 0 && s_[1] == 0) s_[0] = 1;
        if (e_[0] == 0 && e_[1] == 0) e_[0] = 1;
        const i128 turn = Cross(s_, e_);
        const i128 dot = static_cast<i128>(s_[0]) * e_[0] + static_cast<i128>(s_[1]) * e_[1];
        whole_ = turn == 0 && dot > 0;
        narrow_ = turn > 0;
        small_ = Small(s_) && Small(e_);
    }

    bool Contains(i64 x, i64 y) const {
        if (whole_) return true;
        i64 p[2];
        Direction(x, y, p);
        if (p[0] == 0 && p[1] == 0) return true;
        bool afterStart, beforeEnd;
        if (small_ && Small(p)) {
            // Every product fits in 64 bits: the common case, and much cheaper.
            afterStart = s_[0] * p[1] - s_[1] * p[0] >= 0;
            beforeEnd = p[0] * e_[1] - p[1] * e_[0] >= 0;
        } else {
            afterStart = Cross(s_, p) >= 0;
            beforeEnd = Cross(p, e_) >= 0;
        }
        // Less than a half turn: inside both half-planes; otherwise inside either.
        return narrow_ ? afterStart && beforeEnd : afterStart || beforeEnd;
    }

private:
    void Direction(i64 x, i64 y, i64 (&d)[2]) const {
        d[0] = 2 * x - sx_;
        d[1] = sy_ - 2 * y;
    }
    static bool Small(const i64 (&d)[2]) {
        constexpr i64 limit = i64(1) << 30;
        return d[0] > -limit && d[0] < limit && d[1] > -limit && d[1] < limit;
    }
    static i128 Cross(const i64 (&p)[2], const i64 (&q)[2]) {
        return static_cast<i128>(p[0]) * q[1] - static_cast<i128>(p[1]) * q[0];
    }

    i64 sx_, sy_;
    i64 s_[2], e_[2];
    bool whole_, narrow_, small_;
};

// Cubic Bezier curves by halving: a piece whose control points lie within a pixel's span plots its
// start point, so consecutive plotted pixels touch; pieces wholly off the target are dropped.
class BezierRaster {
public:
    explicit BezierRaster(const Plotter& p)
        : plot_(p), right_(static_cast<double>(p.width)), bottom_(static_cast<double>(p.height)) {}

    void Curve(const double (&x)[4], const double (&y)[4], int depth) const {
        const double minX = std::min(std::min(x[0], x[1]), std::min(x[2], x[3]));
        const double maxX = std::max(std::max(x[0], x[1]), std::max(x[2], x[3]));
        const double minY = std::min(std::min(y[0], y[1]), std::min(y[2], y[3]));
        const double maxY = std::max(std::max(y[0], y[1]), std::max(y[2], y[3]));
        if (maxX < -1.0 || maxY < -1.0 || minX > right_ || minY > bottom_) return;
        // Halving shrinks the span of any int-range curve below a pixel long before this depth;
        // the limit only guards against endless work.
        if ((maxX - minX < 1.0 && maxY - minY < 1.0) || depth >= kMaxDepth) {
            Point(x[0], y[0]);
            return;
        }
        // Short pieces are walked in even steps: much cheaper per pixel than halving to the end,
        // while halving down to them still drops whatever lies off the target.
        if (maxX - minX <= kWalkSpan && maxY - minY <= kWalkSpan) {
            Walk(x, y);
            return;
        }
        double lx[4], ly[4], rx[4], ry[4];
        Split(x, lx, rx);
        Split(y, ly, ry);
        Curve(lx, ly, depth + 1);
        Curve(rx, ry, depth + 1);
    }

    void Point(double x, double y) const {
        plot_(static_cast<i64>(std::floor(x + 0.5)), static_cast<i64>(std::floor(y + 0.5)));
    }

private:
    static constexpr int kMaxDepth = 60;
    static constexpr double kWalkSpan = 64.0;

    // Plots the piece from its start up to (not including) its end by forward differences, in
    // steps short enough that consecutive pixels touch: the curve moves at most three times its
    // longest control leg per unit of the parameter, along either axis.
    void Walk(const double (&x)[4], const double (&y)[4]) const {
        double leg = 0.0;
        for (int i = 0; i < 3; ++i)
            leg = std::max(leg, std::max(std::fabs(x[i + 1] - x[i]), std::fabs(y[i + 1] - y[i])));
        const int n = static_cast<int>(3.0 * leg) + 1;
        const double h = 1.0 / n, h2 = h * h, h3 = h2 * h;
        double fx, dx, ddx, dddx, fy, dy, ddy, dddy;
        Differences(x, h, h2, h3, fx, dx, ddx, dddx);
        Differences(y, h, h2, h3, fy, dy, ddy, dddy);
        for (int i = 0; i < n; ++i) {
            Point(fx, fy);
            fx += dx, dx += ddx, ddx += dddx;
            fy += dy, dy += ddy, ddy += dddy;
        }
    }

    static void Differences(const double (&p)[4], double h, double h2, double h3, double& f, double& d1,
                            double& d2, double& d3) {
        const double a = -p[0] + 3.0 * p[1] - 3.0 * p[2] + p[3];
        const double b = 3.0 * p[0] - 6.0 * p[1] + 3.0 * p[2];
        const double c = -3.0 * p[0] + 3.0 * p[1];
        f = p[0];
        d1 = a * h3 + b * h2 + c * h;
        d2 = 6.0 * a * h3 + 2.0 * b * h2;
        d3 = 6.0 * a * h3;
    }

    static void Split(const double (&p)[4], double (&l)[4], double (&r)[4]) {
        const double p01 = (p[0] + p[1]) * 0.5, p12 = (p[1] + p[2]) * 0.5, p23 = (p[2] + p[3]) * 0.5;
        const double p012 = (p01 + p12) * 0.5, p123 = (p12 + p23) * 0.5;
        const double mid = (p012 + p123) * 0.5;
        l[0] = p[0], l[1] = p01, l[2] = p012, l[3] = mid;
        r[0] = mid, r[1] = p123, r[2] = p23, r[3] = p[3];
    }

    const Plotter& plot_;
    double right_, bottom_;
};

} // namespace

bool damageTracking = true;
bool drawingSuspended = false;

void TDamage::Reset(int width, int height, int shiftX, int shiftY) {
    shiftX_ = shiftX;
    shiftY_ = shiftY;
    cols_ = width > 0 ? (width + (1 << shiftX) - 1) >> shiftX : 0;
    rows_ = height > 0 ? (height + (1 << shiftY) - 1) >> shiftY : 0;
    flags_.assign(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0);
}

void TDamage::Clear() { std::fill(flags_.begin(), flags_.end(), 0); }

void TDamage::MarkAll() { std::fill(flags_.begin(), flags_.end(), 1); }

void TDamage::MarkSpan(int y, int x0, int x1) {
    std::uint8_t* row = flags_.data() + static_cast<std::size_t>(y >> shiftY_) * cols_;
    std::fill(row + (x0 >> shiftX_), row + (x1 >> shiftX_) + 1, 1);
}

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

TCanvas::PenSlot& TCanvas::PenSlot::operator=(const TPen* source) {
    if (!source) return *this;
    if (owner_->observer_) owner_->observer_->PenAssigned(*source);
    pen_.Assign(*source);
    return *this;
}

TCanvas::BrushSlot& TCanvas::BrushSlot::operator=(const TBrush* source) {
    if (source) brush_.Assign(*source);
    return *this;
}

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
    const EllipseBox e = MakeBox(x1, y1, x2, y2);
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || e.Empty()) return;
    Touch();
    if (Brush.get().Style == bsSolid) FillInside(e, Plotter(target_, Brush.get().Color));
    TraceOutline(e, pen.width, pen.height, pen);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (observer_) observer_->ArcCalled(x1, y1, x2, y2, x3, y3, x4, y4);
    if (drawingSuspended) return;
    const EllipseBox e = MakeBox(x1, y1, x2, y2);
    const Plotter pen(target_, Pen.get().Color);
    if (pen.Empty() || e.Empty()) return;
    Touch();
    const ArcSweep sweep(e, x3, y3, x4, y4);
    TraceOutline(e, pen.width, pen.height, [&](i64 x, i64 y) {
        if (sweep.Contains(x, y)) pen(x, y);
    });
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
    const BezierRaster raster(pen);
    for (int i = 0; i + 3 <= pointsHigh; i += 3) {
        const TPoint* q = points + i;
        const double x[4] = {double(q[0].X), double(q[1].X), double(q[2].X), double(q[3].X)};
        const double y[4] = {double(q[0].Y), double(q[1].Y), double(q[2].Y), double(q[3].Y)};
        raster.Curve(x, y, 0);
        raster.Point(x[3], y[3]);
    }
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
