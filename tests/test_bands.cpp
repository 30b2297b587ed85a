// The rectangles sent to the display for a frame's damage: every marked pixel inside one, nothing
// outside the surface, one rectangle a band of rows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/DamageRects.h"

namespace {

constexpr int kBand = 32;

bool covered(const std::vector<TBandRect>& rects, int x, int y) {
    for (const TBandRect& r : rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
}

TEST(BandRects, NothingMarkedSendsNothing) {
    TDamage drawn, changed;
    drawn.Reset(100, 70);
    changed.Reset(100, 70);
    std::vector<TBandRect> out{TBandRect{1, 2, 3, 4}};
    BandRects(drawn, &changed, 100, 70, kBand, out);
    EXPECT_TRUE(out.empty());
}

TEST(BandRects, OneRectangleABandFromTheLeftmostToTheRightmostTile) {
    TDamage drawn;
    drawn.Reset(1000, 100);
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
    EXPECT_EQ(out[0].h, 32);
    EXPECT_EQ(out[1].x, 496);
    EXPECT_EQ(out[1].y, 40);
    EXPECT_EQ(out[1].w, 16);
    EXPECT_EQ(out[1].h, 4);
}

TEST(BandRects, EveryMarkedPixelOfEitherSetIsSentAndNothingOutsideTheSurface) {
    // Odd sizes, so that the last tiles hang over the edge.
    const int w = 301, h = 203;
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
            EXPECT_GT(r.y / kBand, lastBand);
            lastBand = r.y / kBand;
        }
    }
}

} // namespace
