// The x87 extended format done in integers, for processors without the x87 unit: sign, 15-bit
// exponent and a 64-bit significand with its integer bit, stored as the x87 unit stores it in memory.
// Every operation rounds once, to nearest with ties to even, as the x87 unit does at 64-bit
// precision; infinities, NaNs, signed zeros, overflow and gradual underflow follow it too, down to
// which NaN an operation passes on and the negative "indefinite" NaN an invalid operation makes.
#pragma once

#include <cstdint>

class SoftExtended {
public:
    // Uninitialised, like the built-in number it stands in for.
    SoftExtended() = default;
    // Exact: every float, double and int has a 64-bit significand or less.
    SoftExtended(float f);
    SoftExtended(double d);
    SoftExtended(int i);

    // The 80-bit memory image: bit 15 of the first word is the sign, the rest the biased exponent.
    static SoftExtended fromBits(uint16_t signExponent, uint64_t significand);
    uint16_t signExponent() const { return se_; }
    uint64_t significand() const { return sig_; }

    // Rounded to nearest even, into the narrower format's own range (overflow to infinity, gradual
    // underflow); a NaN keeps its sign and the top of its payload and comes out quiet.
    explicit operator float() const;
    explicit operator double() const;
    // Truncated toward zero; NaN, infinities and values outside the int range give INT_MIN, the
    // x87 unit's "integer indefinite".
    explicit operator int() const;

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    friend SoftExtended operator/(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a) { return fromBits(a.se_ ^ 0x8000u, a.sig_); }

    // IEEE comparisons: a NaN is unordered with everything, -0 equals +0.
    friend bool operator==(SoftExtended a, SoftExtended b);
    friend bool operator<(SoftExtended a, SoftExtended b);
    friend bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }
    friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
    friend bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
    friend bool operator>=(SoftExtended a, SoftExtended b) { return b < a || a == b; }

    // Correctly rounded, as the x87 unit's fsqrt.
    friend SoftExtended sqrt(SoftExtended a);

private:
    uint64_t sig_;
    uint16_t se_;
};
