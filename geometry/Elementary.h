// Sine, cosine and arcsine at extended precision, made of nothing but the four operations and the
// square root of a number with a 64-bit significand. The x87 unit and SoftExtended round each of
// those alike, so the same steps give the same bits on every build; the C library's own functions
// differ from one processor to the next. Written once for both number types, so that a test can
// hold the two side by side.
#pragma once

#include <climits>
#include <cmath>
#include <limits>

#include "geometry/SoftExtended.h"

namespace elementary {

inline long double root(long double x) { return std::sqrt(x); }
inline SoftExtended root(SoftExtended x) { return sqrt(x); }

// Taylor coefficients, each made from the one before by exact-integer factors, rounded in X itself.
template <class X>
struct Series {
    static constexpr int sineTerms = 11, cosineTerms = 11, arcsineTerms = 30;
    X sine[sineTerms];       // (-1)^n / (2n+1)!, n = 1 ... : up to r^23, far below 2^-64 at pi/4
    X cosine[cosineTerms];   // (-1)^n / (2n)!
    X arcsine[arcsineTerms]; // (2n)! / (4^n (n!)^2 (2n+1)): up to y^61, far below 2^-64 at 1/2
    Series() {
        X s(1), c(1), a(1);
        for (int n = 1; n <= sineTerms; ++n) sine[n - 1] = s = s / X(-(2 * n) * (2 * n + 1));
        for (int n = 1; n <= cosineTerms; ++n) cosine[n - 1] = c = c / X(-(2 * n - 1) * (2 * n));
        for (int n = 1; n <= arcsineTerms; ++n)
            arcsine[n - 1] = a = a * X((2 * n - 1) * (2 * n - 1)) / X((2 * n) * (2 * n + 1));
    }
};

template <class X>
const Series<X>& series() {
    static const Series<X> s;
    return s;
}

// c[0] + z (c[1] + z (c[2] + ...)).
template <class X>
X horner(const X* c, int count, X z) {
    X sum = c[count - 1];
    for (int i = count - 2; i >= 0; --i) sum = c[i] + z * sum;
    return sum;
}

// |r| up to a little over pi/4.
template <class X>
X sineNear0(X r) {
    if (r == X(0)) return r; // keeps the sign of zero
    const Series<X>& s = series<X>();
    const X z = r * r;
    return r + r * (z * horner(s.sine, s.sineTerms, z));
}

template <class X>
X cosineNear0(X r) {
    const Series<X>& s = series<X>();
    const X z = r * r;
    const X half = z * X(0.5);
    return X(1) - (half - z * (z * horner(s.cosine + 1, s.cosineTerms - 1, z)));
}

// pi/2 in four pieces: the first three of 32 bits, so that their products with any quadrant count
// below 2^31 are exact; the last rounded to 64 bits, each made exactly from doubles.
template <class X>
X minusQuadrants(X x, int k) {
    const X n(k);
    const X last = X(0x1.01b839a252049p-96) + X(0x1.824p-149);
    return (((x - n * X(0x1.921fb544p+0)) - n * X(0x1.0b4611ap-34)) - n * X(0x1.898cc516p-64)) - n * last;
}

// t = k pi/2 + r with |r| <= pi/4 (and a rounding); k, or INT_MIN where |t| is too large for the
// pieces of pi/2 to take it exactly (2^30 radians, which no input of the program comes near).
template <class X>
int reduce(double t, X& r) {
    if (!(std::fabs(t) < 0x1p30)) return INT_MIN;
    const X x(t);
    const X quarterTurns = x * X(0x1.45f306dc9c883p-1); // t * 2/pi
    const int k = static_cast<int>(quarterTurns + (quarterTurns < X(0) ? X(-0.5) : X(0.5)));
    r = k == 0 ? x : minusQuadrants(x, k);
    return k;
}

// NaN for NaN (passed on), infinities and arguments of 2^30 and more.
template <class X>
X outOfRange(double t) {
    return std::isnan(t) ? X(t) : X(std::numeric_limits<double>::quiet_NaN());
}

template <class X>
X sine(double t) {
    X r;
    const int k = reduce(t, r);
    if (k == INT_MIN) return outOfRange<X>(t);
    switch (k & 3) {
    case 0: return sineNear0(r);
    case 1: return cosineNear0(r);
    case 2: return -sineNear0(r);
    default: return -cosineNear0(r);
    }
}

template <class X>
X cosine(double t) {
    X r;
    const int k = reduce(t, r);
    if (k == INT_MIN) return outOfRange<X>(t);
    switch (k & 3) {
    case 0: return cosineNear0(r);
    case 1: return -sineNear0(r);
    case 2: return -cosineNear0(r);
    default: return sineNear0(r);
    }
}

// 0 <= y <= 1/2.
template <class X>
X arcsineSeries(X y) {
    if (y == X(0)) return y;
    const Series<X>& s = series<X>();
    const X z = y * y;
    return y + y * (z * horner(s.arcsine, s.arcsineTerms, z));
}

// Above 1/2 through asin a = pi/2 - 2 asin(sqrt((1 - a) / 2)), where 1 - a is exact.
template <class X>
X arcsine(double s) {
    if (std::isnan(s)) return X(s);
    const double a = std::fabs(s);
    if (a > 1.0) return X(std::numeric_limits<double>::quiet_NaN());
    X result;
    if (a <= 0.5) {
        result = arcsineSeries(X(a));
    } else {
        const X halfPiHigh = X(0x1.921fb54442d18p+0) + X(0x1.1a8p-54); // pi/2 rounded to 64 bits
        const X halfPiLow = X(-0x1.d9cceba3f91f1p-66) + X(-0x1.2ecp-119); // and the rest
        const X y = root((X(1) - X(a)) * X(0.5));
        result = (halfPiHigh - X(2) * arcsineSeries(y)) + halfPiLow;
    }
    return std::signbit(s) ? -result : result;
}

} // namespace elementary
