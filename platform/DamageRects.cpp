/*
 * Turns the marked tiles of one or two damage maps into a short list of rectangles, trading extra
 * pixels for fewer entries. BandRects makes one per band, HugRects one per run of columns in a
 * strip, and StripRects joins neighbours within a gap. Each clears the output list first.
 */
#include "platform/DamageRects.h"

#include <algorithm>

void BandRects(const TDamage& drawn, const TDamage* changed, int width, int height, int bandRows,
               std::vector<TBandRect>& out) {
    out.clear();
    int band = -1;
    drawn.ForEachRun(width, height, changed, [&](int x0, int y0, int x1, int y1) {
        if (y0 / bandRows != band) {
            band = y0 / bandRows;
            out.push_back(TBandRect{x0, y0, x1 - x0, y1 - y0});
        } else {
            TBandRect& r = out.back();
            const int left = std::min(r.x, x0), right = std::max(r.x + r.w, x1);
            // Runs arrive top to bottom, so r.y is already the smallest top and y1 never falls
            // below the current bottom.
            r.x = left, r.w = right - left, r.h = y1 - r.y;
        }
    });
}

void HugRects(const TDamage& drawn, const TDamage* changed, int width, int height, int stripRows,
              std::vector<TBandRect>& out) {
    out.clear();
    // Whole tiles, at least one: 20 rows over tiles 8 high gives strips of 2 tiles.
    const int tiles = std::max(stripRows / drawn.TileHeight(), 1);
    drawn.ForEachStripRun(width, height, changed, tiles, [&](int x0, int y0, int x1, int y1) {
        out.push_back(TBandRect{x0, y0, x1 - x0, y1 - y0});
    });
}

namespace {

// Joins the strip's rectangles out[first..] that overlap or lie within `gap` of each other.
void Coalesce(std::vector<TBandRect>& out, std::size_t first, int gap) {
    // Also covers an empty list, which the final resize would otherwise grow to one rectangle.
    if (out.size() - first < 2) return;
    // With left edges ascending, only the last kept rectangle can still reach the next one;
    // vertical distance is ignored.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
              [](const TBandRect& a, const TBandRect& b) { return a.x < b.x; });
    std::size_t kept = first;
    for (std::size_t i = first + 1; i < out.size(); ++i) {
        TBandRect& k = out[kept];
        const TBandRect& r = out[i];
        if (r.x <= k.x + k.w + gap) {
            const int right = std::max(k.x + k.w, r.x + r.w), bottom = std::max(k.y + k.h, r.y + r.h);
            k.y = std::min(k.y, r.y);
            k.w = right - k.x;
            k.h = bottom - k.y;
        } else {
            out[++kept] = r;
        }
    }
    out.resize(kept + 1);
}

} // namespace

void StripRects(const TDamage& drawn, const TDamage* changed, int width, int height, int stripRows, int gap,
                std::vector<TBandRect>& out) {
    out.clear();
    int strip = -1;
    std::size_t first = 0;
    drawn.ForEachRun(width, height, changed, [&](int x0, int y0, int x1, int y1) {
        if (y0 / stripRows != strip) {
            // The finished strip must be joined before first moves past it.
            Coalesce(out, first, gap);
            strip = y0 / stripRows;
            first = out.size();
        }
        // Runs come row by row and left to right: most join the rectangle just before them or one
        // a row above.
        for (std::size_t i = out.size(); i-- > first;) {
            TBandRect& r = out[i];
            // Growing r may bring it near another rectangle, which is left to Coalesce. With gap
            // 16 and spans 0..32 and 96..128, a run 32..96 first widens the second to 32..128;
            // Coalesce then makes 0..128.
            if (x0 <= r.x + r.w + gap && r.x <= x1 + gap) {
                const int left = std::min(r.x, x0), right = std::max(r.x + r.w, x1);
                const int top = std::min(r.y, y0), bottom = std::max(r.y + r.h, y1);
                r = TBandRect{left, top, right - left, bottom - top};
                return;
            }
        }
        out.push_back(TBandRect{x0, y0, x1 - x0, y1 - y0});
    });
    // No later run closes the last strip, so it is joined here.
    Coalesce(out, first, gap);
}
