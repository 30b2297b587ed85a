// The precision the geometry is evaluated in, and the ways a result leaves it: rounded to the float
// it is stored as, rounded to the double a root, sine, cosine or arcsine is taken of, or truncated
// toward zero to the int a pixel coordinate is.
//
// The axes, the drawing calls and the golden frames are exact to the last bit only when every
// intermediate is held in x87 extended precision: a 64-bit significand, rounded to nearest even.
// Where long double is that format (x86 Linux, mingw-w64) it is the hardware's; elsewhere (the
// 113-bit long double of arm64, the 53-bit one of others), or when QV_SOFT_EXTENDED asks for it so
// that x86 tests it, the same format in software, rounding every operation the same way.
#pragma once

#include <limits>
#include <type_traits>

#include "geometry/SoftExtended.h"

#ifdef QV_SOFT_EXTENDED
constexpr bool extendedInHardware = false;
#else
constexpr bool extendedInHardware = std::numeric_limits<long double>::digits == 64;
#endif

using Extended = std::conditional_t<extendedInHardware, long double, SoftExtended>;

inline float fl(Extended e) { return static_cast<float>(e); }
inline double toDouble(Extended e) { return static_cast<double>(e); }
inline int trunc32(Extended e) { return static_cast<int>(e); }

// Of a double, at extended precision. The root is correctly rounded, as the x87 unit's. Sine,
// cosine and arcsine are our own (geometry/Elementary.h), the same bits on every build; their
// results rounded to float are those of the C library's x87 functions for every angle a pointer
// can give.
Extended xsqrt(double d);
Extended xsin(double t);
Extended xcos(double t);
Extended xasin(double s);
