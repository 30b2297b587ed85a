/*
 * Binds the elementary templates to Extended here, so callers compile without them.
 */
#include "geometry/Extended.h"

#include "geometry/Elementary.h"

Extended xsqrt(double d) { return elementary::root(Extended(d)); }
Extended xsin(double t) { return elementary::sine<Extended>(t); }
Extended xcos(double t) { return elementary::cosine<Extended>(t); }
// Not clamped: beyond 1 in magnitude gives NaN.
Extended xasin(double s) { return elementary::arcsine<Extended>(s); }
