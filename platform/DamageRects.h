// The rectangles to send to the display for what a frame changed: one a band of rows, from the
// leftmost to the rightmost touched tile in it. Few requests, little more than what changed.
#pragma once

#include <vector>

#include "platform/Graphics.h"

// x, y, w, h: the layout of SDL_Rect.
struct TBandRect {
    int x, y, w, h;
};

// Fills `out` (cleared first) with a rectangle for each band of bandRows rows (a multiple of the
// tile height) that has a tile marked in `drawn` or, when given, in `changed`; all within
// width x height. `out` keeps its capacity, so a reserved vector allocates nothing.
void BandRects(const TDamage& drawn, const TDamage* changed, int width, int height, int bandRows,
               std::vector<TBandRect>& out);
