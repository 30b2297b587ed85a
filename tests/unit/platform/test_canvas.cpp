// The canvas rasteriser: exact pixel extents, outline quality, arc direction, clipping without
// stray writes, Bezier accuracy, the observer's view of calls, pens, bitmaps and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CanvasTarget.h"
#include "platform/Graphics.h"

namespace {

bool Contains(const PixelSet& s, int x, int y) { return s.count({x, y}) != 0; }

// Number of 8-connected components.
int Components8(const PixelSet& s) {
    PixelSet left = s;
    int n = 0;
    while (!left.empty()) {
        ++n;
        std::vector<Pixel> stack{*left.begin()};
        left.erase(left.begin());
        while (!stack.empty()) {
            const Pixel p = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    auto it = left.find({p.first + dx, p.second + dy});
                    if (it != left.end()) {
                        stack.push_back(*it);
                        left.erase(it);
                    }
                }
        }
    }
    return n;
}

// The pixels of a w x h area that a 4-connected walk from outside reaches without crossing `wall`.
std::vector<char> OutsideOf(const PixelSet& wall, int w, int h) {
    // One spare ring around the area so that the walk can go all the way round.
    const int W = w + 2, H = h + 2;
    std::vector<char> seen(static_cast<size_t>(W) * H, 0);
    std::vector<Pixel> stack{{-1, -1}};
    seen[0] = 1;
    while (!stack.empty()) {
        const Pixel p = stack.back();
        stack.pop_back();
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : d) {
            const int x = p.first + s[0], y = p.second + s[1];
            if (x < -1 || y < -1 || x > w || y > h || Contains(wall, x, y)) continue;
            char& mark = seen[static_cast<size_t>(y + 1) * W + x + 1];
            if (!mark) {
                mark = 1;
                stack.push_back({x, y});
            }
        }
    }
    std::vector<char> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = seen[static_cast<size_t>(y + 1) * W + x + 1];
    return out;
}

// Distance from (px, py) to the ellipse with centre (cx, cy) and semi-axes a, b: a coarse scan of
// the parameter, then a golden-section search around the best sample.
double DistanceToEllipse(double px, double py, double cx, double cy, double a, double b) {
    auto d2 = [&](double t) {
        const double x = cx + a * std::cos(t) - px, y = cy + b * std::sin(t) - py;
        return x * x + y * y;
    };
    const int n = 512;
    const double step = 2 * M_PI / n;
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (d2(i * step) < d2(best * step)) best = i;
    double lo = (best - 1) * step, hi = (best + 1) * step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 80; ++i) {
        const double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        if (d2(m1) < d2(m2))
            hi = m2;
        else
            lo = m1;
    }
    return std::sqrt(d2((lo + hi) / 2));
}

// ---------------------------------------------------------------------------------------------
// FillRect

TEST(CanvasFillRect, FillsHalfOpenRectClippedAndNormalisesNothing) {
    struct Case {
        TRect rect;
        int x0, y0, x1, y1; // expected filled area, exclusive ends, on a 20 x 10 target
    };
    const Case cases[] = {
        {TRect(2, 3, 5, 7), 2, 3, 5, 7},
        {TRect(5, 3, 5, 7), 0, 0, 0, 0},  // no width
        {TRect(6, 3, 5, 7), 0, 0, 0, 0},  // right before left
        {TRect(2, 7, 5, 3), 0, 0, 0, 0},  // bottom above top
        {TRect(-5, -5, 3, 2), 0, 0, 3, 2},
        {TRect(18, 8, 40, 40), 18, 8, 20, 10},
        {TRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 0, 0, 20, 10},
        {TRect(INT_MAX - 1, 0, INT_MAX, 10), 0, 0, 0, 0},
        {TRect(INT_MIN, 0, INT_MIN + 1, 10), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Scene s(20, 10);
        TBrush brush;
        brush.Color = clRed;
        s.canvas.Brush = &brush;
        s.canvas.FillRect(c.rect);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(s.target.At(x, y), in ? kRed : 0u)
                    << "rect " << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right << "," << c.rect.Bottom
                    << " at " << x << "," << y;
            }
        EXPECT_TRUE(s.target.GuardIntact());
    }
}

TEST(CanvasFillRect, ClearBrushFillsNothing) {
    Scene s(8, 8);
    s.canvas.FillRect(TRect(0, 0, 8, 8));
    EXPECT_TRUE(s.target.Lit(0x00FFFFFF).empty());
    EXPECT_EQ(s.target.Lit(0).size(), 64u);
}

// ---------------------------------------------------------------------------------------------
// Ellipse

struct Extents {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
};

Extents ExtentsOf(const PixelSet& s) {
    Extents e;
    for (const Pixel& p : s) {
        e.minX = std::min(e.minX, p.first);
        e.maxX = std::max(e.maxX, p.first);
        e.minY = std::min(e.minY, p.second);
        e.maxY = std::max(e.maxY, p.second);
    }
    return e;
}

TEST(CanvasEllipse, ReachesUpToButNotIncludingTheSecondCorner) {
    Scene s(1024, 768);
    s.canvas.Ellipse(412, 284, 612, 484);
    const PixelSet lit = s.target.Lit();
    const Extents e = ExtentsOf(lit);
    EXPECT_EQ(e.minX, 412);
    EXPECT_EQ(e.maxX, 611);
    EXPECT_EQ(e.minY, 284);
    EXPECT_EQ(e.maxY, 483);
    // Centre (511.5, 383.5): the extreme pixels come in pairs either side of it.
    for (const Pixel& p : {Pixel{412, 383}, Pixel{412, 384}, Pixel{611, 383}, Pixel{611, 384}, Pixel{511, 284},
                           Pixel{512, 284}, Pixel{511, 483}, Pixel{512, 483}})
        EXPECT_TRUE(Contains(lit, p.first, p.second)) << p.first << "," << p.second;
    // A circle: symmetric about both axes through the centre and about the diagonal.
    for (const Pixel& p : lit) {
        ASSERT_TRUE(Contains(lit, 1023 - p.first, p.second));
        ASSERT_TRUE(Contains(lit, p.first, 767 - p.second));
        ASSERT_TRUE(Contains(lit, p.second - 284 + 412, p.first - 412 + 284));
    }

    Scene swapped(1024, 768);
    swapped.canvas.Ellipse(612, 484, 412, 284);
    EXPECT_EQ(swapped.target.Lit(), lit);
}

TEST(CanvasEllipse, EmptyAndOnePixelBoxes) {
    struct Case {
        int x1, y1, x2, y2;
        PixelSet expected;
    };
    auto column = [](int x, int y0, int y1) {
        PixelSet s;
        for (int y = y0; y <= y1; ++y) s.insert({x, y});
        return s;
    };
    auto row = [](int y, int x0, int x1) {
        PixelSet s;
        for (int x = x0; x <= x1; ++x) s.insert({x, y});
        return s;
    };
    const Case cases[] = {
        {5, 5, 5, 20, {}},
        {5, 5, 20, 5, {}},
        {7, 7, 7, 7, {}},
        {7, 2, 8, 9, column(7, 2, 8)},
        {8, 9, 7, 2, column(7, 2, 8)},
        {3, 4, 12, 5, row(4, 3, 11)},
        {6, 6, 7, 7, {{6, 6}}},
        {7, -100, 8, 100, column(7, 0, 15)},
    };
    for (const Case& c : cases) {
        Scene s(16, 16);
        s.canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(s.target.Lit(), c.expected) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
        EXPECT_TRUE(s.target.GuardIntact());
    }
}

// Draws the w x h box at (m, m) on a target with a margin m all round and checks: the box's exact
// extents, every pixel within half a pixel of the ideal curve, one 8-connected piece, and a closed
// curve (the inside cannot be reached from outside by 4-steps).
void CheckOutline(int w, int h, bool checkDistance) {
    const int m = 2;
    Scene s(w + 2 * m, h + 2 * m);
    s.canvas.Ellipse(m, m, m + w, m + h);
    const PixelSet lit = s.target.Lit();
    SCOPED_TRACE("box " + std::to_string(w) + "x" + std::to_string(h));
    ASSERT_FALSE(lit.empty());
    const Extents e = ExtentsOf(lit);
    EXPECT_EQ(e.minX, m);
    EXPECT_EQ(e.maxX, m + w - 1);
    EXPECT_EQ(e.minY, m);
    EXPECT_EQ(e.maxY, m + h - 1);
    EXPECT_EQ(Components8(lit), 1);

    const double cx = m + (w - 1) / 2.0, cy = m + (h - 1) / 2.0, a = (w - 1) / 2.0, b = (h - 1) / 2.0;
    if (checkDistance) {
        for (const Pixel& p : lit)
            ASSERT_LE(DistanceToEllipse(p.first, p.second, cx, cy, a, b), 0.5 + 1e-9)
                << "pixel " << p.first << "," << p.second;
    }

    if (w >= 3 && h >= 3) {
        const int ix = static_cast<int>(std::floor(cx)), iy = static_cast<int>(std::floor(cy));
        ASSERT_FALSE(Contains(lit, ix, iy)) << "centre pixel drawn";
        const std::vector<char> outside = OutsideOf(lit, w + 2 * m, h + 2 * m);
        EXPECT_FALSE(outside[static_cast<size_t>(iy) * (w + 2 * m) + ix]) << "outline has a gap";
    }
}

TEST(CanvasEllipse, OutlineIsCloseConnectedAndClosed) {
    const std::pair<int, int> boxes[] = {
        {2, 2},   {3, 3},   {4, 4},   {5, 3},   {3, 5},    {7, 7},    {8, 8},    {2, 40},   {3, 41},
        {40, 2},  {41, 3},  {9, 100}, {100, 9}, {200, 200}, {201, 199}, {300, 20}, {20, 300}, {640, 7},
        {1001, 1000},
    };
    for (const auto& b : boxes) CheckOutline(b.first, b.second, true);
}

TEST(CanvasEllipse, EverySmallBoxIsConnectedAndClosed) {
    // The joins between the column and row passes are most fragile on small boxes.
    for (int w = 2; w <= 40; ++w)
        for (int h = 2; h <= 40; ++h) CheckOutline(w, h, w <= 12 || h <= 12);
}

TEST(CanvasEllipse, SolidBrushFillsStrictlyInsideAndClearBrushLeavesItEmpty) {
    for (const bool solid : {true, false}) {
        Scene s(60, 40);
        TBrush brush;
        brush.Color = clRed;
        brush.Style = solid ? bsSolid : bsClear;
        s.canvas.Brush = &brush;
        s.canvas.Ellipse(5, 4, 52, 37);
        const PixelSet outline = s.target.Lit(kWhite), fill = s.target.Lit(kRed);
        EXPECT_EQ(Components8(outline), 1);
        const std::vector<char> outside = OutsideOf(outline, 60, 40);
        int inside = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (!outside[y * 60 + x] && !Contains(outline, x, y)) {
                    ++inside;
                    EXPECT_EQ(Contains(fill, x, y), solid) << x << "," << y;
                }
        EXPECT_GT(inside, 1000);
        for (const Pixel& p : fill) EXPECT_FALSE(outside[p.second * 60 + p.first]) << "fill leaks at " << p.first;
    }
}

// ---------------------------------------------------------------------------------------------
// Arc

PixelSet EllipsePixels(int w, int h, int x1, int y1, int x2, int y2) {
    Scene s(w, h);
    s.canvas.Ellipse(x1, y1, x2, y2);
    return s.target.Lit();
}

TEST(CanvasArc, RunsCounterClockwiseOnScreenFromStartRayToEndRay) {
    // want(x, y, cx, cy): 1 must be drawn, 0 must not, -1 either (near the end rays).
    using Want = std::function<int(double x, double y, double cx, double cy)>;
    const Want lowerHalf = [](double, double y, double, double cy) { return y > cy + 1 ? 1 : y < cy - 1 ? 0 : -1; };
    const Want leftHalf = [](double x, double, double cx, double) { return x < cx - 1 ? 1 : x > cx + 1 ? 0 : -1; };
    const Want upperRight = [](double x, double y, double cx, double cy) {
        if (x > cx + 1 && y < cy - 1) return 1;
        return x < cx - 1 || y > cy + 1 ? 0 : -1;
    };
    const Want allButUpperRight = [upperRight](double x, double y, double cx, double cy) {
        const int q = upperRight(x, y, cx, cy);
        return q < 0 ? -1 : 1 - q;
    };
    const Want all = [](double, double, double, double) { return 1; };
    struct Case {
        const char* name;
        int w, h;
        int c[8];
        Want want;
    };
    const Case cases[] = {
        // The program's half circle, moved down and right so that all of it is on the target.
        {"lower half", 1430, 1430, {0, 0, 1428, 1428, 0, 714, 1428, 714}, lowerHalf},
        // As the program calls it on a 1024 x 768 screen: only the lower half could show anyway.
        {"lower half, clipped", 1024, 768, {-202, -1037, 1226, 391, -202, -323, 1226, -323}, lowerHalf},
        {"left half", 1024, 768, {512, -6, 1292, 774, 902, -6, 902, 774}, leftHalf},
        {"quarter", 220, 170, {0, 0, 201, 151, 200, 75, 100, 0}, upperRight},
        {"three quarters", 220, 170, {0, 0, 201, 151, 100, 0, 200, 75}, allButUpperRight},
        {"same ray", 220, 170, {0, 0, 201, 151, 200, 75, 150, 75}, all},
        {"same point", 220, 170, {0, 0, 201, 151, 7, 9, 7, 9}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.w, c.h);
        s.canvas.Arc(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7]);
        const PixelSet arc = s.target.Lit();
        const PixelSet whole = EllipsePixels(c.w, c.h, c.c[0], c.c[1], c.c[2], c.c[3]);
        const double cx = (c.c[0] + c.c[2] - 1) / 2.0, cy = (c.c[1] + c.c[3] - 1) / 2.0;
        ASSERT_FALSE(arc.empty());
        for (const Pixel& p : arc) ASSERT_TRUE(Contains(whole, p.first, p.second)) << "off the outline";
        for (const Pixel& p : whole) {
            const int want = c.want(p.first, p.second, cx, cy);
            if (want >= 0) {
                ASSERT_EQ(Contains(arc, p.first, p.second), want == 1) << p.first << "," << p.second;
            }
        }
        EXPECT_EQ(Components8(arc), 1);
    }
}

// Exactly the outline pixels whose direction from the centre lies in the sweep, for circles of
// every size and place, on the target or far off it, and rays anywhere: nothing near the arc's
// ends may be lost to the tracing being limited to where the arc can be. Judged by angles from
// atan2, counter-clockwise on the screen, for every pixel more than one pixel's angle from either
// end. atan2's rounding cannot settle the pixels at the ends; of those, a second arc of each circle
// checks the ones whose centres lie exactly on its rays, which the arc includes, and the
// counter-clockwise test above bounds the rest.
TEST(CanvasArc, IsTheOutlineWithinTheSweepExactly) {
    std::mt19937 random(17);
    const int w = 160, h = 120;
    long judged = 0, drawn = 0, endsOnRays = 0;
    for (int i = 0; i < 400; ++i) {
        const int reach = i % 4 == 0 ? 60 : i % 4 == 1 ? 400 : i % 4 == 2 ? 3000 : 2000000;
        auto coord = [&](int centre) { return centre + int(random() % (2u * reach + 1)) - reach; };
        const int cx = coord(w / 2), cy = coord(h / 2), r = int(random() % (reach + 1u));
        const int x1 = cx - r, y1 = cy - r, x2 = cx + r, y2 = cy + r;
        const PixelSet outline = EllipsePixels(w, h, x1, y1, x2, y2);
        // Angles with y pointing up, so that counter-clockwise on the screen is the growing angle;
        // the centre is a pixel corner, (cx - 1/2, cy - 1/2).
        const double ox = cx - 0.5, oy = cy - 0.5;
        auto angle = [&](double x, double y) { return std::atan2(oy - y, x - ox); };
        auto turned = [](double from, double to) { // counter-clockwise from `from` to `to`, in [0, 2 pi)
            const double d = std::fmod(to - from, 2 * M_PI);
            return d < 0 ? d + 2 * M_PI : d;
        };

        auto check = [&](int x3, int y3, int x4, int y4) {
            SCOPED_TRACE(::testing::Message() << x1 << " " << y1 << " " << x2 << " " << y2 << " rays " << x3 << ","
                                              << y3 << " " << x4 << "," << y4);
            Scene s(w, h);
            s.canvas.Arc(x1, y1, x2, y2, x3, y3, x4, y4);
            const PixelSet arc = s.target.Lit();
            for (const Pixel& p : arc) ASSERT_TRUE(Contains(outline, p.first, p.second)) << "off the outline";
            const double start = angle(x3, y3), sweep = turned(start, angle(x4, y4));
            // Rays so close in direction that angles cannot tell the whole outline (the same
            // direction) from a sliver; the counter-clockwise test above draws rays of the same
            // direction.
            if (sweep < 1e-12) return;
            for (const Pixel& p : outline) {
                const double pixelAngle = 1.0 / std::hypot(p.first - ox, p.second - oy);
                const double fromStart = turned(start, angle(p.first, p.second));
                const double nearEnd = std::min({fromStart, 2 * M_PI - fromStart, std::fabs(fromStart - sweep),
                                                 2 * M_PI - std::fabs(fromStart - sweep)});
                if (nearEnd <= pixelAngle) continue;
                const bool inside = fromStart < sweep;
                ASSERT_EQ(Contains(arc, p.first, p.second), inside)
                    << "pixel " << p.first << "," << p.second << " at " << fromStart << " rad from the start of a "
                    << sweep << " rad sweep";
                ++judged;
                drawn += inside;
            }
        };
        // Rays anywhere.
        check(coord(w / 2), coord(h / 2), coord(w / 2), coord(h / 2));
        if (outline.empty()) continue;

        // Rays through the centres of two outline pixels, from points up to three times as far
        // out along them: both pixels are drawn.
        auto pick = [&] {
            auto it = outline.begin();
            std::advance(it, random() % outline.size());
            return *it;
        };
        auto onRay = [&](const Pixel& p) { // (p - centre) * 2k + p, a whole point
            const int k = int(random() % 4);
            return Pixel{p.first + k * (2 * p.first - (2 * cx - 1)), p.second + k * (2 * p.second - (2 * cy - 1))};
        };
        const Pixel from = pick(), to = pick(), a = onRay(from), b = onRay(to);
        check(a.first, a.second, b.first, b.second);
        Scene s(w, h);
        s.canvas.Arc(x1, y1, x2, y2, a.first, a.second, b.first, b.second);
        const PixelSet arc = s.target.Lit();
        EXPECT_TRUE(Contains(arc, from.first, from.second)) << "the pixel on the start ray";
        EXPECT_TRUE(Contains(arc, to.first, to.second)) << "the pixel on the end ray";
        ++endsOnRays;
    }
    // Most of the 400 circles show on the target, drawn and not.
    EXPECT_GT(judged, 10000);
    EXPECT_GT(drawn, judged / 4);
    EXPECT_LT(drawn, judged * 3 / 4);
    EXPECT_GT(endsOnRays, 100);
}

TEST(CanvasArc, HalfCircleIncludesItsEndsAndLowestPoint) {
    Scene s(1430, 1430);
    s.canvas.Arc(0, 0, 1428, 1428, 0, 714, 1428, 714);
    const PixelSet arc = s.target.Lit();
    for (const Pixel& p : {Pixel{0, 714}, Pixel{1427, 714}, Pixel{713, 1427}, Pixel{714, 1427}})
        EXPECT_TRUE(Contains(arc, p.first, p.second)) << p.first << "," << p.second;
    EXPECT_FALSE(Contains(arc, 713, 0));
}

// ---------------------------------------------------------------------------------------------
// Clipping

TEST(CanvasClipping, FarAndHugeCoordinatesWriteNothingOutsideTheTarget) {
    const int M = INT_MAX, m = INT_MIN;
    using Draw = std::function<void(TCanvas&)>;
    const Draw calls[] = {
        [&](TCanvas& c) { c.Ellipse(m, m, M, M); },
        [&](TCanvas& c) { c.Ellipse(M, M, m, m); },
        [&](TCanvas& c) { c.Ellipse(m, 0, M, 48); },
        [&](TCanvas& c) { c.Ellipse(m, m, m + 3, m + 3); },
        [&](TCanvas& c) { c.Ellipse(M - 3, M - 3, M, M); },
        [&](TCanvas& c) { c.Ellipse(-1000, -1000, 2000, 2000); },
        [&](TCanvas& c) { c.Ellipse(-1000, 10, 1000, 30); },
        [&](TCanvas& c) { c.Ellipse(-5, -5, 70, 50); },
        [&](TCanvas& c) { c.Arc(m, m, M, M, m, 0, M, 0); },
        [&](TCanvas& c) { c.Arc(m, 0, M, 48, M, M, m, m); },
        [&](TCanvas& c) { c.Arc(-202, -1037, 1226, 391, -202, -323, 1226, -323); },
        [&](TCanvas& c) { c.Arc(-5, -5, 70, 50, m, M, M, m); },
        [&](TCanvas& c) {
            const TPoint p[] = {{m, m}, {M, m}, {m, M}, {M, M}};
            c.PolyBezier(p, 3);
        },
        [&](TCanvas& c) {
            const TPoint p[] = {{m, 20}, {M, -40}, {m, 90}, {M, 20}};
            c.PolyBezier(p, 3);
        },
        [&](TCanvas& c) {
            const TPoint p[] = {{-100, -100}, {200, 0}, {-100, 100}, {200, 200}};
            c.PolyBezier(p, 3);
        },
        [&](TCanvas& c) {
            TBrush b;
            b.Color = clRed;
            c.Brush = &b;
            c.FillRect(TRect(m, m, M, M));
            c.Ellipse(m, m, M, M);
            c.Ellipse(-40, -30, 100, 90);
        },
        [&](TCanvas& c) {
            TBitmap bmp;
            bmp.SetWidth(30);
            bmp.SetHeight(20);
            std::fill(bmp.WritablePixels(), bmp.WritablePixels() + 600, kRed);
            for (const int x : {m, -29, -10, 50, 63, M - 10, M})
                for (const int y : {m, -19, -5, 40, 47, M - 10, M}) c.Draw(x, y, &bmp);
        },
    };
    int index = 0;
    for (const Draw& draw : calls) {
        Scene s(64, 48);
        draw(s.canvas);
        EXPECT_TRUE(s.target.GuardIntact()) << "call " << index;
        ++index;
    }
}

TEST(CanvasClipping, HugeShapesDrawTheirVisiblePartExactly) {
    PixelSet column10, rows0and47, column32;
    for (int y = 0; y < 48; ++y) column10.insert({10, y});
    for (int x = 0; x < 64; ++x) rows0and47.insert({x, 0}), rows0and47.insert({x, 47});
    for (int y = 0; y < 48; ++y) column32.insert({32, y});
    struct Case {
        const char* name;
        std::function<void(TCanvas&)> draw;
        PixelSet expected;
    };
    const Case cases[] = {
        // Radius 1,000,000 with its leftmost point at (10, 24): over 48 rows it stays in column 10.
        {"big circle", [](TCanvas& c) { c.Ellipse(10, 24 - 1000000, 10 + 2000001, 24 + 1000001); }, column10},
        {"big arc", [](TCanvas& c) {
             c.Arc(10, 24 - 1000000, 10 + 2000001, 24 + 1000001, 0, -1000000, 0, 1000000);
         }, column10},
        // Centre x = -1, 2^31 wide: its top and bottom run flat across the whole target.
        {"flat ellipse", [](TCanvas& c) { c.Ellipse(INT_MIN, 0, INT_MAX, 48); }, rows0and47},
        {"vertical Bezier", [](TCanvas& c) {
             const TPoint p[] = {{32, INT_MIN}, {32, -5}, {32, 60}, {32, INT_MAX}};
             c.PolyBezier(p, 3);
         }, column32},
    };
    for (const Case& c : cases) {
        Scene s(64, 48);
        c.draw(s.canvas);
        EXPECT_EQ(s.target.Lit(), c.expected) << c.name;
        EXPECT_TRUE(s.target.GuardIntact()) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// PolyBezier

struct Curve {
    TPoint p[4];
    double X(double t) const {
        const double s = 1 - t;
        return s * s * s * p[0].X + 3 * s * s * t * p[1].X + 3 * s * t * t * p[2].X + t * t * t * p[3].X;
    }
    double Y(double t) const {
        const double s = 1 - t;
        return s * s * s * p[0].Y + 3 * s * s * t * p[1].Y + 3 * s * t * t * p[2].Y + t * t * t * p[3].Y;
    }
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

TEST(CanvasPolyBezier, StraightVerticalCurveIsExactlyOneColumn) {
    Scene s(1024, 768);
    const TPoint p[] = {{512, -256}, {512, 98}, {512, 670}, {512, 1024}};
    s.canvas.PolyBezier(p, 3);
    PixelSet expected;
    for (int y = 0; y < 768; ++y) expected.insert({512, y});
    EXPECT_EQ(s.target.Lit(), expected);
}

TEST(CanvasPolyBezier, CurvesAreCloseGaplessAndIncludeTheirEnds) {
    const Curve curves[] = {
        {{{10, 10}, {60, 140}, {140, -20}, {190, 130}}},    // S-shape
        {{{20, 120}, {180, 0}, {0, 0}, {170, 130}}},        // a loop
        {{{100, 70}, {100, 70}, {100, 70}, {100, 70}}},     // a point
        {{{5, 75}, {70, 75}, {130, 75}, {195, 75}}},        // a straight row
        {{{30, 30}, {170, 120}, {30, 120}, {170, 30}}},     // a cusp-like turn
        {{{-80, 40}, {120, -90}, {320, 200}, {40, 240}}},   // leaves and re-enters the target
        {{{-500, 140}, {100, -300}, {300, 400}, {700, 10}}}, // mostly off the target
    };
    const int W = 200, H = 150;
    for (const Curve& c : curves) {
        SCOPED_TRACE("curve from " + std::to_string(c.p[0].X) + "," + std::to_string(c.p[0].Y));
        Scene s(W, H);
        s.canvas.PolyBezier(c.p, 3);
        EXPECT_TRUE(s.target.GuardIntact());
        const PixelSet lit = s.target.Lit();
        for (const TPoint& end : {c.p[0], c.p[3]})
            if (end.X >= 0 && end.Y >= 0 && end.X < W && end.Y < H) {
                EXPECT_TRUE(Contains(lit, end.X, end.Y));
            }

        const int n = 20000;
        std::vector<std::pair<double, double>> samples(n + 1);
        for (int i = 0; i <= n; ++i) samples[i] = {c.X(double(i) / n), c.Y(double(i) / n)};
        // Every drawn pixel within a pixel of the true curve.
        for (const Pixel& p : lit) {
            double best = 1e300;
            for (int i = 0; i < n; ++i)
                best = std::min(best, SegmentDistance(p.first, p.second, samples[i].first, samples[i].second,
                                                      samples[i + 1].first, samples[i + 1].second));
            ASSERT_LE(best, 1.0) << "pixel " << p.first << "," << p.second;
        }
        // No gaps: every point of the curve on the target has a drawn pixel among its neighbours.
        for (const auto& q : samples) {
            const int x = static_cast<int>(std::lround(q.first)), y = static_cast<int>(std::lround(q.second));
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = Contains(lit, x + dx, y + dy);
            ASSERT_TRUE(near) << "gap near " << q.first << "," << q.second;
        }
        // A curve wholly on the target is one 8-connected piece.
        const Extents e = ExtentsOf(lit);
        if (e.minX > 0 && e.minY > 0 && e.maxX < W - 1 && e.maxY < H - 1) {
            EXPECT_EQ(Components8(lit), 1);
        }
    }
}

TEST(CanvasPolyBezier, DrawsOneCurvePerThreePointsAfterTheFirst) {
    const TPoint p[] = {{10, 10}, {10, 10}, {50, 10}, {50, 10}, {50, 10}, {50, 40}, {50, 40}};
    Scene two(64, 48);
    two.canvas.PolyBezier(p, 6);
    PixelSet expected;
    for (int x = 10; x <= 50; ++x) expected.insert({x, 10});
    for (int y = 10; y <= 40; ++y) expected.insert({50, y});
    EXPECT_EQ(two.target.Lit(), expected);

    Scene tooFew(64, 48);
    tooFew.canvas.PolyBezier(p, 2);
    tooFew.canvas.PolyBezier(p, -1);
    EXPECT_TRUE(tooFew.target.Lit().empty());
}

// ---------------------------------------------------------------------------------------------
// Observer, pens and bitmaps

TEST(CanvasObserver, SeesEveryCallWithItsExactArgumentsEvenWithoutATarget) {
    for (const bool withTarget : {true, false}) {
        TCallLog log;
        GuardedTarget target(32, 32);
        TCanvas canvas;
        if (withTarget) canvas.SetTarget(target.Surface());
        canvas.SetObserver(&log);
        TPen pen;
        pen.Color = clFuchsia;
        canvas.Pen = &pen;
        canvas.FillRect(TRect(-1, 2, INT_MAX, 4));
        canvas.Ellipse(9, 8, -7, INT_MIN);
        canvas.Arc(1, 2, 3, 4, 5, 6, 7, 8);
        const TPoint p[] = {{512, -256}, {512, 98}, {512, 670}, {512, 1024}};
        canvas.PolyBezier(p, 3);
        TBitmap bitmap;
        canvas.Draw(0, 0, &bitmap);
        const std::vector<std::string> expected = {
            "pen 00FF00FF", "fillrect -1 2 2147483647 4", "ellipse 9 8 -7 -2147483648",
            "arc 1 2 3 4 5 6 7 8", "polybezier 512 -256 512 98 512 670 512 1024",
        };
        EXPECT_EQ(TraceLines(log.Calls()), expected);
    }
}


TEST(CanvasPen, AssignmentCopiesAttributesAndKeepsNoReference) {
    Scene s(16, 16);
    TPen pen;
    pen.Color = clRed;
    s.canvas.Pen = &pen;
    pen.Color = clLime;
    EXPECT_EQ(s.canvas.Pen->Color, clRed);
    s.canvas.Ellipse(2, 2, 9, 9);
    EXPECT_FALSE(s.target.Lit(ColorToPixel(clRed)).empty());
    EXPECT_TRUE(s.target.Lit(ColorToPixel(clLime)).empty());

    TBrush brush;
    brush.Color = clBlue;
    brush.Style = bsSolid;
    s.canvas.Brush = &brush;
    brush.Style = bsClear;
    EXPECT_EQ(s.canvas.Brush->Style, bsSolid);
    EXPECT_EQ(s.canvas.Brush->Color, clBlue);
}

TEST(CanvasBitmap, ResizeKeepsOverlapMakesNewPixelsBlackAndRetargetsTheCanvas) {
    TBitmap bmp;
    bmp.SetWidth(4);
    bmp.SetHeight(3);
    for (int i = 0; i < 12; ++i) bmp.WritablePixels()[i] = 100 + i;
    struct Step {
        bool width;
        int value;
    };
    int w = 4, h = 3;
    std::vector<std::uint32_t> model(bmp.Pixels(), bmp.Pixels() + 12);
    for (const Step& step : {Step{true, 6}, Step{false, 2}, Step{false, 5}, Step{true, 3}, Step{true, 0}, Step{true, 2}}) {
        const int nw = step.width ? step.value : w, nh = step.width ? h : step.value;
        std::vector<std::uint32_t> next(static_cast<size_t>(nw) * nh, 0);
        for (int y = 0; y < std::min(h, nh); ++y)
            for (int x = 0; x < std::min(w, nw); ++x) next[y * nw + x] = model[y * w + x];
        if (step.width)
            bmp.SetWidth(step.value);
        else
            bmp.SetHeight(step.value);
        w = nw, h = nh, model = next;
        ASSERT_EQ(bmp.Width(), w);
        ASSERT_EQ(bmp.Height(), h);
        EXPECT_EQ(std::vector<std::uint32_t>(bmp.Pixels(), bmp.Pixels() + w * h), model);
        const TSurface t = bmp.Canvas->Target();
        EXPECT_EQ(t.Width(), w);
        EXPECT_EQ(t.Height(), h);
        EXPECT_EQ(t.Stride(), w);
        if (w > 0 && h > 0) {
            EXPECT_EQ(t.Pixels(), bmp.Pixels());
        }
    }
    // The canvas draws into the resized buffer.
    bmp.SetHeight(4);
    TBrush brush;
    brush.Color = clRed;
    bmp.Canvas->Brush = &brush;
    bmp.Canvas->FillRect(TRect(0, 0, 100, 100));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bmp.Pixels()[i], kRed);
}

TEST(CanvasDraw, CopiesTheBitmapClippedAtItsPosition) {
    TBitmap src;
    src.SetWidth(5);
    src.SetHeight(4);
    for (int i = 0; i < 20; ++i) src.WritablePixels()[i] = 1000 + i;
    const std::pair<int, int> places[] = {{2, 3}, {-2, -1}, {8, 6}, {-5, 0}, {10, 2}, {INT_MIN, INT_MAX}};
    for (const auto& at : places) {
        Scene s(10, 8);
        s.canvas.Draw(at.first, at.second, &src);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const long sx = long(x) - at.first, sy = long(y) - at.second;
                const bool in = sx >= 0 && sx < 5 && sy >= 0 && sy < 4;
                ASSERT_EQ(s.target.At(x, y), in ? 1000u + sy * 5 + sx : 0u) << at.first << "," << at.second;
            }
        EXPECT_TRUE(s.target.GuardIntact());
    }
}

} // namespace
