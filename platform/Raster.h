// The rasteriser: which pixels an outline, an arc or a Bezier curve lights, written through a
// Plotter that clips to the target and records what it wrote. The pixel rules are those listed at
// the top of Graphics.h.
//
// Every shape is worked out in 64-bit integers and doubles: callers pass boxes reaching far outside
// the target, and int coordinates anywhere in their range must neither overflow nor cost more than
// the visible part.
#pragma once

#include <cstdint>

#include "platform/Damage.h"
#include "platform/Surface.h"
#include "platform/SurfaceTracker.h"
#include "platform/Types.h"

// A target and one colour. Fills go through Span; outlines and curves plot single pixels through a
// local copy that clips each (Raster.cpp).
struct Plotter {
    std::uint32_t* pixels;
    std::int64_t width, height, stride;
    std::uint32_t colour;
    TDamage* drawn;

    Plotter(const TSurface& s, TColor c)
        : pixels(s.Pixels()), width(s.Width()), height(s.Height()), stride(s.Stride()), colour(ColorToPixel(c)),
          drawn(s.Tracker() ? &s.Tracker()->Marks() : nullptr) {}
    bool Empty() const { return !pixels || width <= 0 || height <= 0; }
    // Fills x0 <= x <= x1 of row y, already clipped by the caller.
    void Span(std::int64_t y, std::int64_t x0, std::int64_t x1) const {
        std::uint32_t* row = pixels + y * stride;
        for (std::int64_t x = x0; x <= x1; ++x) row[x] = colour;
        if (drawn) drawn->MarkSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
    }
};

// The outline of the ellipse inscribed in the box from (x1, y1) up to but not including (x2, y2);
// when `fill` is given, its inside is filled first in that plotter's colour.
void RasterEllipse(int x1, int y1, int x2, int y2, const Plotter& pen, const Plotter* fill);

// The same outline from where the ray from the box's centre through (x3, y3) meets it,
// counter-clockwise on the screen, to where the ray through (x4, y4) meets it.
void RasterArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, const Plotter& pen);

// Cubic Bezier curves through points[0], points[3], ..., up to points[pointsHigh].
void RasterBezier(const TPoint* points, int pointsHigh, const Plotter& pen);
