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
            r.x = left, r.w = right - left, r.h = y1 - r.y;
        }
    });
}
