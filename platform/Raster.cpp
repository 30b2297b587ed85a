#include "platform/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using i64 = std::int64_t;
__extension__ typedef __int128 i128;

// The pen's pixels as the shapes below write them, through a local copy of the plotter: its fields
// then stay in registers, where the pixels' stores could otherwise change them for all the compiler
// knows.
class LocalPlotter {
public:
    explicit LocalPlotter(const Plotter& p)
        : pixels_(p.pixels), width_(p.width), height_(p.height), stride_(p.stride), colour_(p.colour), drawn_(p.drawn) {}
    i64 Width() const { return width_; }
    i64 Height() const { return height_; }
    void operator()(i64 x, i64 y) const {
        // One unsigned comparison per axis also rejects the negative side.
        if (static_cast<std::uint64_t>(x) >= static_cast<std::uint64_t>(width_) ||
            static_cast<std::uint64_t>(y) >= static_cast<std::uint64_t>(height_))
            return;
        pixels_[y * stride_ + x] = colour_;
        if (drawn_) drawn_->MarkPixel(static_cast<int>(x), static_cast<int>(y));
    }

private:
    std::uint32_t* pixels_;
    i64 width_, height_, stride_;
    std::uint32_t colour_;
    TDamage* drawn_;
};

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

// One pass of an outline along an axis: for each line across it (a column, or a row) within reach
// of the centre, the nearest pixel on the other axis, on both sides. `along2` and `alongSemi2` are
// the doubled centre and semi-axis along, `across2` and `acrossSemi2` across; lo..hi are the visible
// lines and 0..acrossMax the visible pixels across. Columns: lines are columns.
//
// Only lines whose pixel on one side can be visible are visited. The offset across falls as the
// distance d from the centre along grows, so in each quarter (a side of the centre along, a side
// across) those lines are one range of d, found by inverting the curve in doubles with a margin of
// two lines; the plotter drops the few extra pixels. With a sweep, a quarter whose every pixel is out
// of it is skipped, and one whose every pixel is in needs no test: within a quarter the direction
// from the centre turns one way through at most a quarter turn, so each of the sweep's two
// half-planes changes at most once, and where neither differs between the ends of the quarter's
// range it holds for every pixel between.
template <bool Columns, class Plot, class Sweep>
void Pass(double reach, i64 lo, i64 hi, i64 along2, i64 alongSemi2, i64 across2, i64 acrossSemi2, i64 acrossMax,
          double ratio, const Sweep* sweep, Plot& plot) {
    const i64 first = static_cast<i64>(std::max<double>(lo, std::ceil((along2 - reach) * 0.5)));
    const i64 last = static_cast<i64>(std::min<double>(hi, std::floor((along2 + reach) * 0.5)));
    if (first > last) return;
    const i64 parity = across2 & 1;
    const auto offset = [&](i64 k) {
        const i64 d = std::abs(2 * k - along2);
        const double t = std::sqrt(static_cast<double>(alongSemi2 - d) * static_cast<double>(alongSemi2 + d)) * ratio;
        return NearestOffset2(t, parity, acrossSemi2);
    };
    const auto pixel = [](i64 k, i64 a, i64& x, i64& y) {
        x = Columns ? k : a;
        y = Columns ? a : k;
    };
    const double semi = static_cast<double>(alongSemi2);
    enum Mode { Skip, All, Test };
    for (int side = 0; side < 2; ++side) {
        // Lines from the centre outward: after it (d = 2k - along2), then before it.
        const i64 kNear = side == 0 ? std::max(first, (along2 + 1) >> 1) : std::min(last, along2 >> 1);
        const i64 kFar = side == 0 ? last : first;
        if (side == 0 ? kNear > kFar : kNear < kFar) continue;
        const i64 step = side == 0 ? 1 : -1;
        const auto kOf = [&](i64 d) { return (along2 + step * d) >> 1; };
        const i64 dNear = std::abs(2 * kNear - along2), dFar = std::abs(2 * kFar - along2);
        Mode mode[2];
        i64 dFrom[2], dTo[2];
        for (int q = 0; q < 2; ++q) {
            const i64 sign = q == 0 ? -1 : 1;
            mode[q] = Skip;
            // The pixel at across2 + sign * off is visible for off in oLo..oHi.
            const i64 oLo = std::max<i64>(sign < 0 ? across2 - 2 * acrossMax : -across2, 0);
            const i64 oHi = std::min<i64>(sign < 0 ? across2 : 2 * acrossMax - across2, acrossSemi2);
            if (oLo > oHi) continue;
            // off(d) is t(d) = sqrt(semi^2 - d^2) * ratio rounded to the lattice, within one unit of
            // it: a visible pixel has t within oLo - 1..oHi + 1. Inverted (with a unit more for the
            // doubles' rounding, and a margin for the inverse's), that bounds d.
            const auto dAt = [&](double off) {
                const double u = off / ratio;
                return u <= 0.0 ? semi : u >= semi ? 0.0 : std::sqrt((semi - u) * (semi + u));
            };
            const double margin = 4.0;
            const double dMin = std::max(dAt(static_cast<double>(oHi) + 2.0) - margin, static_cast<double>(dNear));
            const double dMax = std::min(dAt(static_cast<double>(oLo) - 2.0) + margin, static_cast<double>(dFar));
            if (dMin > dMax) continue;
            // Back to lines, on the side's lattice of d.
            dFrom[q] = dNear + 2 * static_cast<i64>(std::ceil((dMin - static_cast<double>(dNear)) * 0.5));
            dTo[q] = dNear + 2 * static_cast<i64>(std::floor((dMax - static_cast<double>(dNear)) * 0.5));
            if (dFrom[q] > dTo[q]) continue;
            mode[q] = All;
            if (sweep) {
                i64 xa, ya, xb, yb;
                pixel(kOf(dFrom[q]), Half(across2 + sign * offset(kOf(dFrom[q]))), xa, ya);
                pixel(kOf(dTo[q]), Half(across2 + sign * offset(kOf(dTo[q]))), xb, yb);
                const bool a0 = sweep->AfterStart(xa, ya), a1 = sweep->AfterStart(xb, yb);
                const bool b0 = sweep->BeforeEnd(xa, ya), b1 = sweep->BeforeEnd(xb, yb);
                if (a0 != a1 || b0 != b1)
                    mode[q] = Test;
                else if (!sweep->Inside(a0, b0))
                    mode[q] = Skip;
            }
        }
        // Walk d in stretches where the same quarters are in play, so that the common stretch (both
        // sides across drawn, no test) runs without a check per pixel.
        i64 cut[4];
        int cuts = 0;
        for (int q = 0; q < 2; ++q)
            if (mode[q] != Skip) cut[cuts++] = dFrom[q], cut[cuts++] = dTo[q] + 2;
        std::sort(cut, cut + cuts);
        for (int c = 0; c + 1 < cuts; ++c) {
            const i64 dA = cut[c], dB = cut[c + 1] - 2;
            if (dA > dB) continue;
            const bool on[2] = {mode[0] != Skip && dFrom[0] <= dA && dA <= dTo[0],
                                mode[1] != Skip && dFrom[1] <= dA && dA <= dTo[1]};
            const bool test = (on[0] && mode[0] == Test) || (on[1] && mode[1] == Test);
            const auto put = [&](i64 k, i64 a, int q) __attribute__((always_inline)) {
                i64 x, y;
                pixel(k, a, x, y);
                if (test && mode[q] == Test && !sweep->Contains(x, y)) return;
                plot(x, y);
            };
            for (i64 d = dA; d <= dB; d += 2) {
                const i64 k = kOf(d);
                const i64 off = offset(k);
                if (on[0]) put(k, Half(across2 - off), 0);
                if (on[1]) put(k, Half(across2 + off), 1);
            }
        }
    }
}

// Calls plot(x, y) for the outline pixels of the ellipse that lie inside a width x height target
// (a pixel may come more than once). Where the curve is no steeper than 45 degrees each column
// takes its nearest row, elsewhere each row its nearest column; each pass goes one column or row
// past the 45-degree point so that the two meet without a gap. With a sweep, only the pixels
// within it.
template <class Plot, class Sweep>
void TraceOutline(const EllipseBox& e, i64 width, i64 height, const Sweep* sweep, Plot& plot) {
    const i64 x0 = std::max<i64>(e.left, 0), x1 = std::min<i64>(e.right - 1, width - 1);
    const i64 y0 = std::max<i64>(e.top, 0), y1 = std::min<i64>(e.bottom - 1, height - 1);
    if (x0 > x1 || y0 > y1) return;
    if (e.ax == 0 || e.by == 0) { // one pixel wide or high: the box itself
        for (i64 y = y0; y <= y1; ++y)
            for (i64 x = x0; x <= x1; ++x)
                if (!sweep || sweep->Contains(x, y)) plot(x, y);
        return;
    }
    const double a = static_cast<double>(e.ax), b = static_cast<double>(e.by);
    const double diagonal = std::sqrt(a * a + b * b);
    // Axis ratios, exactly 1 for a circle: a multiplication per pixel instead of a division.
    const double ba = b / a, ab = a / b;
    // Columns where the curve is no steeper than 45 degrees (and one past), then rows elsewhere.
    Pass<true>(a * a / diagonal + 2.0, x0, x1, e.sx, e.ax, e.sy, e.by, height - 1, ba, sweep, plot);
    Pass<false>(b * b / diagonal + 2.0, y0, y1, e.sy, e.by, e.sx, e.ax, width - 1, ab, sweep, plot);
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
        return Inside(AfterStart(x, y), BeforeEnd(x, y));
    }
    // Whether the direction to (x, y) is counter-clockwise from the start, or from it to the end (the
    // centre itself counts as both); and what those two make of it.
    bool AfterStart(i64 x, i64 y) const {
        i64 p[2];
        Direction(x, y, p);
        // Every product fits in 64 bits in the common case, and is much cheaper there.
        return small_ && Small(p) ? s_[0] * p[1] - s_[1] * p[0] >= 0 : Cross(s_, p) >= 0;
    }
    bool BeforeEnd(i64 x, i64 y) const {
        i64 p[2];
        Direction(x, y, p);
        return small_ && Small(p) ? p[0] * e_[1] - p[1] * e_[0] >= 0 : Cross(p, e_) >= 0;
    }
    // Less than a half turn: inside both half-planes; otherwise inside either.
    bool Inside(bool afterStart, bool beforeEnd) const {
        return whole_ || (narrow_ ? afterStart && beforeEnd : afterStart || beforeEnd);
    }
    bool Whole() const { return whole_; }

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
    explicit BezierRaster(LocalPlotter& p)
        : plot_(p), right_(static_cast<double>(p.Width())), bottom_(static_cast<double>(p.Height())) {}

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

    void Point(double x, double y) const { plot_(Round(x), Round(y)); }

private:
    static constexpr int kMaxDepth = 60;

    // floor(v + 0.5), inline: a library call per pixel cost more than the rest of the pixel. Points
    // lie within the hull of int control points, far inside the 64-bit range.
    static i64 Round(double v) {
        const double h = v + 0.5;
        const i64 i = static_cast<i64>(h);
        return i - (h < static_cast<double>(i));
    }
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

    LocalPlotter& plot_;
    double right_, bottom_;
};

} // namespace

void RasterEllipse(int x1, int y1, int x2, int y2, const Plotter& pen, const Plotter* fill) {
    const EllipseBox e = MakeBox(x1, y1, x2, y2);
    if (pen.Empty() || e.Empty()) return;
    if (fill) FillInside(e, *fill);
    LocalPlotter plot(pen);
    TraceOutline(e, pen.width, pen.height, static_cast<const ArcSweep*>(nullptr), plot);
}

void RasterArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const Plotter& pen) {
    const EllipseBox e = MakeBox(x1, y1, x2, y2);
    if (pen.Empty() || e.Empty()) return;
    const ArcSweep sweep(e, x3, y3, x4, y4);
    LocalPlotter plot(pen);
    TraceOutline(e, pen.width, pen.height, sweep.Whole() ? nullptr : &sweep, plot);
}

void RasterBezier(const TPoint* points, int pointsHigh, const Plotter& pen) {
    if (pen.Empty() || !points || pointsHigh < 3) return;
    LocalPlotter plot(pen);
    const BezierRaster raster(plot);
    for (int i = 0; i + 3 <= pointsHigh; i += 3) {
        const TPoint* q = points + i;
        const double x[4] = {double(q[0].X), double(q[1].X), double(q[2].X), double(q[3].X)};
        const double y[4] = {double(q[0].Y), double(q[1].Y), double(q[2].Y), double(q[3].Y)};
        raster.Curve(x, y, 0);
        raster.Point(x[3], y[3]);
    }
}
