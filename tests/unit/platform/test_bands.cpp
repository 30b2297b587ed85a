// The rectangles sent to the display for a frame's damage: every marked pixel inside one, nothing
// outside the surface; one rectangle a band of rows, a run of changed tiles in a strip, or
// rectangles that hug each strip's changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "platform/DamageRects.h"

namespace {

// Tests three ways of turning marked tiles into rectangles to send to the display. Each test sizes
// one or two TDamage sets with Reset, marks pixels in them, passes them to BandRects, StripRects
// or HugRects, and checks the rectangles written to `out`. Small hand-worked cases fix the exact
// shapes, while seeded random rounds check coverage, bounds and order, or compare two of the
// functions. The second damage set may be null, and then the first alone counts.
constexpr int kBand = 32;

// Right and bottom edges are exclusive, so {10, 5, 1, 1} covers only pixel (10, 5). An empty list
// covers nothing.
bool covered(const std::vector<TBandRect>& rects, int x, int y) {
    for (const TBandRect& r : rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
}

TEST(BandRects, NothingMarkedSendsNothing) {
    TDamage drawn, changed;
    drawn.Reset(100, 70);
    changed.Reset(100, 70);
    // A stale rectangle goes in first, so an empty result proves that BandRects replaces what the
    // vector held and doesn't append to it.
    std::vector<TBandRect> out{TBandRect{1, 2, 3, 4}};
    BandRects(drawn, &changed, 100, 70, kBand, out);
    EXPECT_TRUE(out.empty());
}

TEST(BandRects, OneRectangleABandFromTheLeftmostToTheRightmostTile) {
    TDamage drawn;
    // The last two arguments are powers of two for the tile size: 4 and 2 give 1 << 4 = 16 by 1 <<
    // 2 = 4 pixels.
    drawn.Reset(1000, 100, 4, 2); // tiles of 16 x 4
    drawn.MarkPixel(3, 1);     // tile (0, 0)
    drawn.MarkPixel(995, 30);  // tile (62, 7): same band of 32 rows
    drawn.MarkPixel(500, 40);  // second band
    std::vector<TBandRect> out;
    BandRects(drawn, nullptr, 1000, 100, kBand, out);
    ASSERT_EQ(out.size(), 2u);
    // The last tile column is 992..1007, clipped to the surface's 1000.
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].y, 0);
    EXPECT_EQ(out[0].w, 1000);
    // Tile rows 0 and 7 cover rows 0..3 and 28..31, so together they span the band's full 32 rows.
    EXPECT_EQ(out[0].h, 32);
    // Pixel (500, 40) is in tile (31, 10), which starts at (496, 40). The rectangle is one tile
    // high although the band covers rows 32..63, so its height follows the marked tiles.
    EXPECT_EQ(out[1].x, 496);
    EXPECT_EQ(out[1].y, 40);
    EXPECT_EQ(out[1].w, 16);
    EXPECT_EQ(out[1].h, 4);
}

TEST(BandRects, EveryMarkedPixelOfEitherSetIsSentAndNothingOutsideTheSurface) {
    // Odd sizes, so that the last tiles hang over the edge.
    const int w = 301, h = 203;
    // A fixed seed makes each run draw the same marks, so a failing round can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 50; ++round) {
        TDamage drawn, changed;
        drawn.Reset(w, h);
        changed.Reset(w, h);
        std::vector<std::pair<int, int>> marked;
        const int n = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) {
            const int x = static_cast<int>(random() % w), y = static_cast<int>(random() % h);
            (i % 2 ? drawn : changed).MarkPixel(x, y);
            marked.emplace_back(x, y);
        }
        std::vector<TBandRect> out;
        // 203 rows make 7 bands, the last one partial, and 203 / 32 + 2 = 8 leaves room for one
        // rectangle in each.
        out.reserve(h / kBand + 2);
        const auto capacity = out.capacity();
        BandRects(drawn, &changed, w, h, kBand, out);
        EXPECT_EQ(out.capacity(), capacity) << "a reserved vector must not grow";
        for (const auto& p : marked) EXPECT_TRUE(covered(out, p.first, p.second)) << p.first << "," << p.second;
        int lastBand = -1;
        for (const TBandRect& r : out) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_GT(r.w, 0);
            EXPECT_GT(r.h, 0);
            EXPECT_LE(r.x + r.w, w);
            EXPECT_LE(r.y + r.h, h);
            // Within one band, bands in order and never twice.
            EXPECT_EQ(r.y / kBand, (r.y + r.h - 1) / kBand);
            // Starting from -1, the strict comparison proves both the order of the bands and that
            // none has two rectangles.
            EXPECT_GT(r.y / kBand, lastBand);
            lastBand = r.y / kBand;
        }
    }
}

// The rectangles given, in order.
void ExpectRects(const std::vector<TBandRect>& out, const std::vector<TBandRect>& expected, const char* what) {
    // A size mismatch ends this helper before the loop can index past `expected`; the caller still
    // goes on to its next case.
    ASSERT_EQ(out.size(), expected.size()) << what;
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].x, expected[i].x) << what;
        EXPECT_EQ(out[i].y, expected[i].y) << what;
        EXPECT_EQ(out[i].w, expected[i].w) << what;
        EXPECT_EQ(out[i].h, expected[i].h) << what;
    }
}

TEST(StripRects, JoinAcrossGapsNarrowerThanAHeaderAndHugTheRowsMarked) {
    // Single-pixel tiles, as on a remote window. Strips of 4 rows, gaps of up to 6 pixels joined.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;
        std::vector<TBandRect> expected;
    };
    // Gaps count the unmarked columns between two marks: 10 and 17 leave 11..16, which is 6. In
    // the last case 0 and 20 are too far apart on their own row, but the marks at 3, 10 and 17 in
    // the same strip leave gaps of 2, 6, 6 and 2, so all five become one rectangle.
    const Case cases[] = {
        {"one pixel", {{10, 5}}, {{10, 5, 1, 1}}},
        {"a gap of 6 joins", {{10, 5}, {17, 5}}, {{10, 5, 8, 1}}},
        {"a gap of 7 does not", {{10, 5}, {18, 5}}, {{10, 5, 1, 1}, {18, 5, 1, 1}}},
        {"a steep line in one strip is one rectangle as high as its rows", {{10, 5}, {11, 6}, {12, 7}},
         {{10, 5, 3, 3}}},
        {"strips are never joined", {{10, 3}, {10, 4}}, {{10, 3, 1, 1}, {10, 4, 1, 1}}},
        {"rectangles that grow into each other join", {{0, 8}, {20, 8}, {3, 9}, {10, 10}, {17, 10}},
         {{0, 8, 21, 3}}},
    };
    for (const Case& c : cases) {
        TDamage drawn;
        drawn.Reset(64, 16, 0, 0);
        for (const auto& p : c.pixels) drawn.MarkPixel(p.first, p.second);
        std::vector<TBandRect> out;
        StripRects(drawn, nullptr, 64, 16, 4, 6, out);
        ExpectRects(out, c.expected, c.what);
    }
}

TEST(StripRects, EveryMarkedPixelIsSentOnceAndNothingOutsideTheSurface) {
    const int w = 301, h = 203;
    std::mt19937 random(5);
    for (int round = 0; round < 50; ++round) {
        TDamage drawn, changed;
        drawn.Reset(w, h, 0, 0);
        changed.Reset(w, h, 0, 0);
        std::vector<std::pair<int, int>> marked;
        const int n = 1 + static_cast<int>(random() % 400);
        for (int i = 0; i < n; ++i) {
            const int x = static_cast<int>(random() % w), y = static_cast<int>(random() % h);
            (i % 2 ? drawn : changed).MarkPixel(x, y);
            marked.emplace_back(x, y);
        }
        std::vector<TBandRect> out;
        StripRects(drawn, &changed, w, h, 4, 6, out);
        for (const auto& p : marked) EXPECT_TRUE(covered(out, p.first, p.second)) << p.first << "," << p.second;
        // One counter per pixel. The check on the marks above shows that marked pixels are covered
        // at least once, and these counters show that no pixel is covered more than once.
        std::vector<int> cover(std::size_t(w) * h, 0);
        for (const TBandRect& r : out) {
            // These bounds must be ASSERTs: they end the test before the loops below could write
            // outside `cover`.
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.w, w);
            ASSERT_LE(r.y + r.h, h);
            EXPECT_EQ(r.y / 4, (r.y + r.h - 1) / 4) << "a rectangle crosses a strip";
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) ++cover[std::size_t(y) * w + x];
        }
        // No pixel is sent twice.
        for (int c : cover) ASSERT_LE(c, 1);
    }
}

TEST(HugRects, OneRectangleARunOfChangedTilesInAStrip) {
    // Tiles of 16 x 8, strips of 16 rows (two tile rows).
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pixels;
        std::vector<TBandRect> expected;
    };
    // Tiles in neighbouring columns join even if they meet only at a corner: (20, 3) is in column
    // 1, tile row 0, and (35, 12) in column 2, tile row 1, giving x 16..47 and y 0..15.
    const Case cases[] = {
        {"one tile", {{20, 3}}, {{16, 0, 16, 8}}},
        {"tiles that touch across the strip's two tile rows join, as high as both", {{20, 3}, {35, 12}},
         {{16, 0, 32, 16}}},
        {"a tile between keeps them apart", {{20, 3}, {52, 3}}, {{16, 0, 16, 8}, {48, 0, 16, 8}}},
        {"strips are never joined", {{20, 12}, {20, 16}}, {{16, 8, 16, 8}, {16, 16, 16, 8}}},
        {"the last tiles are clipped to the surface", {{199, 39}}, {{192, 32, 8, 6}}},
    };
    for (const Case& c : cases) {
        TDamage drawn;
        drawn.Reset(200, 38);
        // The surface ends at row 37, so the last case's y of 39 is brought down to it. Its tile
        // starts at (192, 32) and is cut to 8 x 6.
        for (const auto& p : c.pixels) drawn.MarkPixel(p.first, std::min(p.second, 37));
        std::vector<TBandRect> out;
        HugRects(drawn, nullptr, 200, 38, 16, out);
        ExpectRects(out, c.expected, c.what);
    }
}

TEST(HugRects, TheSameRectanglesAsStripsJoinedWhereTheyTouch) {
    // Odd sizes, so that the last tiles hang over the edge; both marks counted.
    const int w = 301, h = 203;
    std::mt19937 random(9);
    for (int round = 0; round < 50; ++round) {
        TDamage drawn, changed;
        drawn.Reset(w, h);
        changed.Reset(w, h);
        const int n = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < n; ++i)
            (i % 2 ? drawn : changed).MarkPixel(static_cast<int>(random() % w), static_cast<int>(random() % h));
        std::vector<TBandRect> hug, strips;
        HugRects(drawn, &changed, w, h, 16, hug);
        // With a gap of 0 only marks with no empty column between them join, which is the rule
        // HugRects follows on whole tiles.
        StripRects(drawn, &changed, w, h, 16, 0, strips);
        // The strip number comes first, then x, so sorting gives both lists one common order and
        // the comparison doesn't depend on the order in which either function emits its
        // rectangles.
        const auto key = [](const TBandRect& r) { return std::make_tuple(r.y / 16, r.x, r.y, r.w, r.h); };
        const auto before = [&](const TBandRect& a, const TBandRect& b) { return key(a) < key(b); };
        std::sort(hug.begin(), hug.end(), before);
        std::sort(strips.begin(), strips.end(), before);
        ASSERT_EQ(hug.size(), strips.size()) << "round " << round;
        for (std::size_t i = 0; i < hug.size(); ++i) ASSERT_EQ(key(hug[i]), key(strips[i])) << "round " << round;
    }
}

} // namespace
