// The precision the geometry is evaluated in, and the two ways a result leaves it: rounded to the
// float it is stored as, or truncated toward zero to the int a pixel coordinate is.
#pragma once

using Extended = long double;

inline float fl(Extended e) { return static_cast<float>(e); }
inline int trunc32(Extended e) { return static_cast<int>(e); }
