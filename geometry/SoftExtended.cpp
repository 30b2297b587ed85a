#include "geometry/SoftExtended.h"

#include <climits>
#include <cstring>
#include <utility>

namespace {

using u128 = unsigned __int128;

constexpr int bias = 16383;
constexpr int maxBiased = 0x7FFF;
constexpr uint64_t integerBit = 1ull << 63;
constexpr uint64_t quietBit = 1ull << 62;

enum class Kind { Zero, Finite, Infinity, NaN };

// A value taken apart: for Finite, m * 2^e exactly (m not necessarily normalised).
struct Parts {
    bool negative;
    Kind kind;
    uint64_t m;
    int e;
};

Parts unpack(uint16_t se, uint64_t sig) {
    Parts p{(se & 0x8000u) != 0, Kind::Finite, sig, 0};
    const int biased = se & maxBiased;
    if (biased == maxBiased) {
        p.kind = (sig << 1) == 0 ? Kind::Infinity : Kind::NaN;
    } else if (biased == 0) {
        if (sig == 0) p.kind = Kind::Zero;
        p.e = 1 - bias - 63; // denormal: no hidden scaling beyond the smallest exponent
    } else {
        p.e = biased - bias - 63;
    }
    return p;
}

int leadingZeros(u128 m) {
    const uint64_t high = static_cast<uint64_t>(m >> 64);
    return high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<uint64_t>(m));
}

// A binary format's precision and range: p significand bits; the leading bit's exponent of a normal
// number runs from emin to emax.
struct Format {
    int p, emin, emax;
};
constexpr Format extendedFormat{64, 1 - bias, bias};
constexpr Format floatFormat{24, -126, 127};
constexpr Format doubleFormat{53, -1022, 1023};

// m * 2^e, plus a positive amount below one unit of m when `sticky`, rounded to nearest even into
// `f`: a significand of at most p bits whose last bit weighs 2^q. False on overflow.
bool roundInto(u128 m, int e, bool sticky, Format f, uint64_t& kept, int& q) {
    const int shift0 = leadingZeros(m);
    m <<= shift0;
    e -= shift0;
    const int lead = e + 127;
    if (lead > f.emax) return false;
    q = (lead > f.emin ? lead : f.emin) - (f.p - 1);
    const int drop = q - e; // at least 128 - p: there is always a rounding bit
    u128 k = 0;
    bool up = false;
    if (drop <= 128) {
        const u128 half = u128(1) << (drop - 1);
        const u128 rest = drop == 128 ? m : m & ((u128(1) << drop) - 1);
        k = drop == 128 ? 0 : m >> drop;
        up = rest > half || (rest == half && (sticky || (k & 1) != 0));
    } // else the value is below half the smallest step and rounds to zero
    if (up) ++k;
    if (k == (u128(1) << f.p)) {
        k >>= 1;
        ++q;
    }
    if (q + f.p - 1 > f.emax) return false;
    kept = static_cast<uint64_t>(k);
    return true;
}

SoftExtended infinity(bool negative) { return SoftExtended::fromBits((negative ? 0x8000u : 0u) | maxBiased, integerBit); }
SoftExtended zero(bool negative) { return SoftExtended::fromBits(negative ? 0x8000u : 0u, 0); }
// What an invalid operation (0/0, inf - inf, 0 * inf, the root of a negative) gives.
SoftExtended indefinite() { return SoftExtended::fromBits(0xFFFFu, integerBit | quietBit); }

SoftExtended quiet(SoftExtended nan) { return SoftExtended::fromBits(nan.signExponent(), nan.significand() | quietBit); }

bool isNaN(const Parts& p) { return p.kind == Kind::NaN; }

// The NaN an operation passes on: a quiet one before a signalling one, else the larger significand,
// and of two equal significands the positive one.
SoftExtended propagate(SoftExtended a, const Parts& pa, SoftExtended b, const Parts& pb) {
    if (!isNaN(pb)) return quiet(a);
    if (!isNaN(pa)) return quiet(b);
    const bool aQuiet = (a.significand() & quietBit) != 0, bQuiet = (b.significand() & quietBit) != 0;
    if (aQuiet != bQuiet) return aQuiet ? a : b;
    if (a.significand() != b.significand()) return quiet(a.significand() > b.significand() ? a : b);
    return quiet(pa.negative ? b : a);
}

SoftExtended pack(bool negative, u128 m, int e, bool sticky) {
    uint64_t kept;
    int q;
    if (!roundInto(m, e, sticky, extendedFormat, kept, q)) return infinity(negative);
    const uint16_t sign = negative ? 0x8000u : 0u;
    if (kept == 0) return zero(negative);
    if ((kept & integerBit) == 0) return SoftExtended::fromBits(sign, kept); // denormal
    return SoftExtended::fromBits(static_cast<uint16_t>(sign | (q + 63 + bias)), kept);
}

// Shifts m up to bit 63, lowering e to match.
void normalise(Parts& p) {
    const int s = __builtin_clzll(p.m);
    p.m <<= s;
    p.e -= s;
}

SoftExtended add(SoftExtended a, SoftExtended b, bool subtract) {
    Parts pa = unpack(a.signExponent(), a.significand());
    Parts pb = unpack(b.signExponent(), b.significand());
    if (isNaN(pa) || isNaN(pb)) return propagate(a, pa, b, pb);
    pb.negative ^= subtract;
    if (pa.kind == Kind::Infinity) {
        if (pb.kind == Kind::Infinity && pa.negative != pb.negative) return indefinite();
        return infinity(pa.negative);
    }
    if (pb.kind == Kind::Infinity) return infinity(pb.negative);
    if (pa.kind == Kind::Zero && pb.kind == Kind::Zero) return zero(pa.negative && pb.negative);
    if (pb.kind == Kind::Zero) return a;
    if (pa.kind == Kind::Zero) return subtract ? -b : b;

    normalise(pa);
    normalise(pb);
    if (pa.e < pb.e || (pa.e == pb.e && pa.m < pb.m)) std::swap(pa, pb);
    // The larger with its leading bit at 126, so that a carry still fits; the smaller shifted to
    // match, the bits shifted out kept only as "something below".
    const u128 big = u128(pa.m) << 63;
    const int e = pa.e - 63;
    const int distance = pa.e - pb.e;
    u128 small = u128(pb.m) << 63;
    bool sticky = false;
    if (distance >= 128) {
        small = 0;
        sticky = true;
    } else if (distance > 0) {
        sticky = (small & ((u128(1) << distance) - 1)) != 0;
        small >>= distance;
    }
    if (pa.negative == pb.negative) return pack(pa.negative, big + small, e, sticky);
    // Taking away a little more than `small` leaves a little less than big - small: one unit less
    // and something below.
    const u128 difference = big - small - (sticky ? 1 : 0);
    if (difference == 0 && !sticky) return zero(false);
    return pack(pa.negative, difference, e, sticky);
}

int truncate(SoftExtended a) {
    const Parts p = unpack(a.signExponent(), a.significand());
    if (p.kind == Kind::Zero) return 0;
    if (p.kind != Kind::Finite) return INT_MIN;
    if (p.e >= 0) return INT_MIN; // a normal significand: at least 2^63
    const uint64_t magnitude = p.e <= -64 ? 0 : p.m >> -p.e;
    if (p.negative) return magnitude <= 0x80000000ull ? static_cast<int>(-static_cast<int64_t>(magnitude)) : INT_MIN;
    return magnitude <= 0x7FFFFFFFull ? static_cast<int>(magnitude) : INT_MIN;
}

// Exact: m * 2^e as an extended number (m < 2^64 and e within the range of float and double).
SoftExtended exact(bool negative, uint64_t m, int e) {
    if (m == 0) return zero(negative);
    Parts p{negative, Kind::Finite, m, e};
    normalise(p);
    return SoftExtended::fromBits(static_cast<uint16_t>((negative ? 0x8000u : 0u) | (p.e + 63 + bias)), p.m);
}

// An IEEE binary format's bits, taken into or made from the extended one.
struct Binary {
    int fractionBits, exponentBias, exponentMax, signBit;
};
constexpr Binary floatBits{23, 127, 255, 31};
constexpr Binary doubleBits{52, 1023, 2047, 63};

SoftExtended fromBinary(uint64_t bits, Binary b) {
    const bool negative = (bits >> b.signBit) & 1;
    const int biased = static_cast<int>((bits >> b.fractionBits) & static_cast<uint64_t>(b.exponentMax));
    const uint64_t fraction = bits & ((1ull << b.fractionBits) - 1);
    const uint16_t sign = negative ? 0x8000u : 0u;
    if (biased == b.exponentMax) {
        // Loading a signalling NaN quiets it, as fld does.
        if (fraction == 0) return infinity(negative);
        return SoftExtended::fromBits(sign | maxBiased, integerBit | quietBit | (fraction << (63 - b.fractionBits)));
    }
    if (biased == 0) return exact(negative, fraction, 1 - b.exponentBias - b.fractionBits);
    return exact(negative, fraction | (1ull << b.fractionBits), biased - b.exponentBias - b.fractionBits);
}

uint64_t toBinary(SoftExtended a, Binary b, Format f) {
    const Parts p = unpack(a.signExponent(), a.significand());
    const uint64_t sign = p.negative ? 1ull << b.signBit : 0;
    const uint64_t top = static_cast<uint64_t>(b.exponentMax) << b.fractionBits;
    switch (p.kind) {
    case Kind::Zero: return sign;
    case Kind::Infinity: return sign | top;
    case Kind::NaN: return sign | top | (1ull << (b.fractionBits - 1)) | ((p.m & ~integerBit) >> (63 - b.fractionBits));
    case Kind::Finite: break;
    }
    uint64_t kept;
    int q;
    if (!roundInto(p.m, p.e, false, f, kept, q)) return sign | top;
    if (kept >> b.fractionBits == 0) return sign | kept; // denormal or zero
    return sign | (static_cast<uint64_t>(q + b.fractionBits + b.exponentBias) << b.fractionBits) |
           (kept & ((1ull << b.fractionBits) - 1));
}

// Largest r with r * r <= n, digit by digit, and n - r * r.
uint64_t integerRoot(u128 n, u128& remainder) {
    u128 root = 0, rest = 0;
    for (int i = 0; i < 64; ++i) {
        rest = (rest << 2) | (n >> 126);
        n <<= 2;
        root <<= 1;
        const u128 trial = (root << 1) | 1;
        if (rest >= trial) {
            rest -= trial;
            root |= 1;
        }
    }
    remainder = rest;
    return static_cast<uint64_t>(root);
}

} // namespace

SoftExtended::SoftExtended(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    *this = fromBinary(bits, floatBits);
}

SoftExtended::SoftExtended(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    *this = fromBinary(bits, doubleBits);
}

SoftExtended::SoftExtended(int i) {
    const bool negative = i < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(i)) : static_cast<uint64_t>(i);
    *this = exact(negative, magnitude, 0);
}

SoftExtended SoftExtended::fromBits(uint16_t signExponent, uint64_t significand) {
    SoftExtended r;
    r.se_ = signExponent;
    r.sig_ = significand;
    return r;
}

SoftExtended::operator float() const {
    const uint32_t bits = static_cast<uint32_t>(toBinary(*this, floatBits, floatFormat));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

SoftExtended::operator double() const {
    const uint64_t bits = toBinary(*this, doubleBits, doubleFormat);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

SoftExtended::operator int() const { return truncate(*this); }

SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }

SoftExtended operator*(SoftExtended a, SoftExtended b) {
    Parts pa = unpack(a.se_, a.sig_);
    Parts pb = unpack(b.se_, b.sig_);
    if (isNaN(pa) || isNaN(pb)) return propagate(a, pa, b, pb);
    const bool negative = pa.negative != pb.negative;
    if (pa.kind == Kind::Infinity || pb.kind == Kind::Infinity) {
        if (pa.kind == Kind::Zero || pb.kind == Kind::Zero) return indefinite();
        return infinity(negative);
    }
    if (pa.kind == Kind::Zero || pb.kind == Kind::Zero) return zero(negative);
    return pack(negative, u128(pa.m) * pb.m, pa.e + pb.e, false);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
    Parts pa = unpack(a.se_, a.sig_);
    Parts pb = unpack(b.se_, b.sig_);
    if (isNaN(pa) || isNaN(pb)) return propagate(a, pa, b, pb);
    const bool negative = pa.negative != pb.negative;
    if (pa.kind == Kind::Infinity) return pb.kind == Kind::Infinity ? indefinite() : infinity(negative);
    if (pb.kind == Kind::Infinity) return zero(negative);
    if (pb.kind == Kind::Zero) return pa.kind == Kind::Zero ? indefinite() : infinity(negative);
    if (pa.kind == Kind::Zero) return zero(negative);

    normalise(pa);
    normalise(pb);
    // 64 or 65 quotient bits; when only 64, one more from the remainder, so that a rounding bit is
    // always there. What is left over is the sticky part.
    const u128 numerator = u128(pa.m) << 64;
    u128 quotient = numerator / pb.m;
    u128 remainder = numerator % pb.m;
    int e = pa.e - pb.e - 64;
    if ((quotient >> 64) == 0) {
        remainder <<= 1;
        quotient <<= 1;
        if (remainder >= pb.m) {
            remainder -= pb.m;
            quotient |= 1;
        }
        --e;
    }
    return pack(negative, quotient, e, remainder != 0);
}

bool operator==(SoftExtended a, SoftExtended b) {
    const Parts pa = unpack(a.se_, a.sig_), pb = unpack(b.se_, b.sig_);
    if (isNaN(pa) || isNaN(pb)) return false;
    if (pa.kind == Kind::Zero && pb.kind == Kind::Zero) return true;
    return a.se_ == b.se_ && a.sig_ == b.sig_;
}

bool operator<(SoftExtended a, SoftExtended b) {
    const Parts pa = unpack(a.se_, a.sig_), pb = unpack(b.se_, b.sig_);
    if (isNaN(pa) || isNaN(pb)) return false;
    if (pa.kind == Kind::Zero && pb.kind == Kind::Zero) return false;
    // The memory image orders magnitudes: biased exponent first, then the significand.
    const auto magnitudeLess = [](SoftExtended x, SoftExtended y) {
        const int ex = x.signExponent() & maxBiased, ey = y.signExponent() & maxBiased;
        return ex != ey ? ex < ey : x.significand() < y.significand();
    };
    if (pa.negative != pb.negative) return pa.negative;
    return pa.negative ? magnitudeLess(b, a) : magnitudeLess(a, b);
}

SoftExtended sqrt(SoftExtended a) {
    Parts p = unpack(a.se_, a.sig_);
    if (isNaN(p)) return quiet(a);
    if (p.kind == Kind::Zero) return a;
    if (p.negative) return indefinite();
    if (p.kind == Kind::Infinity) return a;
    normalise(p);
    // m * 2^e = (m * 2^k) * 2^(e - k) with e - k even and m * 2^k of 127 or 128 bits, so that its
    // root has exactly 64. The root of an integer is never halfway between two integers: no ties.
    const int k = ((p.e - 64) & 1) == 0 ? 64 : 63;
    u128 remainder;
    const uint64_t root = integerRoot(u128(p.m) << k, remainder);
    // Two more bits for the rounding: 11 when the rest of the root is above one half, 01 below.
    const u128 m = (u128(root) << 2) | (remainder == 0 ? 0 : remainder > root ? 3 : 1);
    return pack(false, m, (p.e - k) / 2 - 2, false);
}
