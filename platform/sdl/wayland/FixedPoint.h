// The pointer's position on Wayland, from the compositor's 1/256 of a logical unit to the pixel of
// our buffer under it. The compositor maps our buffer of `pixels` onto `units` logical units, so the
// inverse of that mapping finds the pixel; its own rounding to 1/256 of a unit (half a step either
// way) is undone by reading the position half a step further on, so that a pointer resting on a
// pixel's corner is on that pixel whichever way the compositor rounded.
#pragma once

#include <cstdint>

// The pixel (0 at the left or top edge) under `fixed`, a surface coordinate in 1/256 units, on a
// buffer of `pixels` shown across `units` logical units (both > 0). Outside the surface (a drag
// that left it) it gives pixels outside 0..pixels-1, rounded down.
inline int FixedToPixel(std::int32_t fixed, int pixels, int units) {
    const std::int64_t num = (2 * static_cast<std::int64_t>(fixed) + 1) * pixels;
    const std::int64_t den = 512 * static_cast<std::int64_t>(units);
    const std::int64_t q = num / den;
    return static_cast<int>(num % den < 0 ? q - 1 : q);
}
