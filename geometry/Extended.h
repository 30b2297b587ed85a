// The precision the geometry is evaluated in, and the two ways a result leaves it: rounded to the
// float it is stored as, or truncated toward zero to the int a pixel coordinate is.
#pragma once

#include <limits>

// The axes, the drawing calls and the golden frames are exact to the last bit only when every
// intermediate is held in x87 extended precision. Elsewhere (a 53-bit long double on ARM or MSVC, a
// 113-bit one on other processors) the build stops here rather than drawing slightly other pictures.
static_assert(std::numeric_limits<long double>::digits == 64,
              "exact results need x87 extended precision: long double must have a 64-bit mantissa");

using Extended = long double;

inline float fl(Extended e) { return static_cast<float>(e); }
inline int trunc32(Extended e) { return static_cast<int>(e); }
