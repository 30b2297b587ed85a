// The rectangles to send to the display for what a frame changed, two ways:
// - bands: one a band of rows, from the leftmost to the rightmost touched tile in it. Few requests,
//   each cheap where the display reads the pixels from shared memory.
// - hugging runs: one a run of changed tiles in a strip of rows. More requests than bands, far fewer
//   pixels where the changes are spread across the screen.
// - strips: where every pixel sent crosses a connection, rectangles that hug the changed pixels of
//   each strip of a few rows, joined across gaps narrower than what a request's header costs.
#pragma once

#include <vector>

#include "platform/Damage.h"

// x, y, w, h: the layout of SDL_Rect.
struct TBandRect {
    int x, y, w, h;
};

// Fills `out` (cleared first) with a rectangle for each band of bandRows rows (a multiple of the
// tile height) that has a tile marked in `drawn` or, when given, in `changed`; all within
// width x height. `out` keeps its capacity, so a reserved vector allocates nothing.
void BandRects(const TDamage& drawn, const TDamage* changed, int width, int height, int bandRows,
               std::vector<TBandRect>& out);

// Fills `out` (cleared first) with a rectangle for each run of tile columns that has a tile marked in
// `drawn` or, when given, in `changed` within a strip of stripRows rows (a multiple of the tile
// height), from the strip's first to its last tile row marked in the run; all within width x height.
// Where the display reads the pixels from memory: few requests, and little sent that did not change.
void HugRects(const TDamage& drawn, const TDamage* changed, int width, int height, int stripRows,
              std::vector<TBandRect>& out);

// Fills `out` (cleared first) with rectangles covering every tile marked in `drawn` or, when given,
// in `changed`: for each strip of stripRows rows, the marked runs joined where they overlap or lie
// less than `gap` pixels apart, each as high as the rows it has marks in. Allocates nothing once
// `out` has grown to the largest frame's count.
void StripRects(const TDamage& drawn, const TDamage* changed, int width, int height, int stripRows, int gap,
                std::vector<TBandRect>& out);
