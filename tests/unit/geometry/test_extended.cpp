// SoftExtended against the x87 unit, bit for bit: every operation the geometry uses, on operands of
// the ranges the program computes with, on rounding corner cases and on special values; and our
// sine, cosine and arcsine, the same in both types and, rounded to float, the same as the C
// library's x87 functions. Only where long double is the x87 format; elsewhere (arm64) the replays
// are compared with an x86 build's instead (compare_replays.sh).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "geometry/Elementary.h"
#include "geometry/SoftExtended.h"

#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64

namespace {

SoftExtended soft(long double x) {
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &x, sizeof raw);
    uint64_t significand;
    uint16_t signExponent;
    std::memcpy(&significand, raw, 8);
    std::memcpy(&signExponent, raw + 8, 2);
    return SoftExtended::fromBits(signExponent, significand);
}

long double hard(SoftExtended x) {
    unsigned char raw[sizeof(long double)] = {};
    const uint64_t significand = x.significand();
    const uint16_t signExponent = x.signExponent();
    std::memcpy(raw, &significand, 8);
    std::memcpy(raw + 8, &signExponent, 2);
    long double r;
    std::memcpy(&r, raw, sizeof r);
    return r;
}

std::string describe(long double x) {
    const SoftExtended s = soft(x);
    char text[96];
    std::snprintf(text, sizeof text, "%04x:%016llx (%La)", s.signExponent(),
                  static_cast<unsigned long long>(s.significand()), x);
    return text;
}

uint64_t bitsOfDouble(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// Counts checks and keeps the first few mismatches for the failure message.
struct Tally {
    long checks = 0;
    long mismatches = 0;
    std::ostringstream first;

    void same(const char* what, long double a, long double b, long double x87, SoftExtended ours) {
        ++checks;
        if (soft(x87).signExponent() == ours.signExponent() && soft(x87).significand() == ours.significand()) return;
        if (mismatches++ < 10)
            first << what << " of " << describe(a) << ", " << describe(b) << ": x87 " << describe(x87) << ", ours "
                  << describe(hard(ours)) << "\n";
    }
    void same(const char* what, long double a, long double b, uint64_t x87, uint64_t ours) {
        ++checks;
        if (x87 == ours) return;
        if (mismatches++ < 10)
            first << what << " of " << describe(a) << ", " << describe(b) << ": x87 " << std::hex << x87 << ", ours "
                  << ours << std::dec << "\n";
    }
};

// Out of line, so that the compiler computes nothing of it ahead: the x87 unit does it at run time.
__attribute__((noinline)) void compareAll(Tally& t, long double a, long double b) {
    const SoftExtended sa = soft(a), sb = soft(b);
    t.same("a + b", a, b, a + b, sa + sb);
    t.same("a - b", a, b, a - b, sa - sb);
    t.same("a * b", a, b, a * b, sa * sb);
    t.same("a / b", a, b, a / b, sa / sb);
    t.same("sqrt a", a, b, std::sqrt(a), sqrt(sa));
    t.same("-a", a, b, -a, -sa);
    t.same("fl a", a, b, bitsOf(static_cast<float>(a)), bitsOf(static_cast<float>(sa)));
    t.same("double a", a, b, bitsOfDouble(static_cast<double>(a)), bitsOfDouble(static_cast<double>(sa)));
    t.same("trunc a", a, b, static_cast<uint32_t>(static_cast<int>(a)), static_cast<uint32_t>(static_cast<int>(sa)));
    const unsigned x87Order = (a < b) | (a > b) << 1 | (a == b) << 2 | (a <= b) << 3 | (a >= b) << 4 | (a != b) << 5;
    const unsigned ourOrder = (sa < sb) | (sa > sb) << 1 | (sa == sb) << 2 | (sa <= sb) << 3 | (sa >= sb) << 4 | (sa != sb) << 5;
    t.same("comparisons", a, b, x87Order, ourOrder);
}

// Loading a float, a double or an int, as the geometry's operands are loaded.
__attribute__((noinline)) void compareLoads(Tally& t, float f, double d, int i) {
    t.same("from float", f, 0, static_cast<long double>(f), SoftExtended(f));
    t.same("from double", d, 0, static_cast<long double>(d), SoftExtended(d));
    t.same("from int", i, 0, static_cast<long double>(i), SoftExtended(i));
}

void expectNoMismatch(const Tally& t) {
    EXPECT_EQ(t.mismatches, 0) << t.mismatches << " mismatches in " << t.checks << " checks; the first:\n"
                               << t.first.str();
    std::printf("%ld checks\n", t.checks);
}

TEST(SoftExtended, MatchesX87OnOperandsOfTheProgramsRanges) {
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> pixels(-20000, 20000);
    // Axis components, matrix entries, pixel counts and zooms, and what the formulas make of them:
    // products of floats, their sums and differences, quotients, roots.
    const auto component = [&] { return static_cast<long double>(unit(random)); };
    const auto scaled = [&] { return static_cast<long double>(std::ldexp(unit(random), pixels(random) % 24)); };
    Tally t;
    for (int i = 0; i < 400000; ++i) {
        const long double x = component(), y = component(), m = component();
        const long double dot = (m * x + component() * y) + component() * component();
        compareAll(t, x * y, m * x);
        compareAll(t, dot, component() * y);
        compareAll(t, scaled() * scaled(), scaled());
        compareAll(t, static_cast<long double>(pixels(random)) * component(), static_cast<long double>(pixels(random)));
        compareAll(t, static_cast<long double>(2.0f) / component(), dot / scaled());
        compareLoads(t, unit(random) * 1e3f, static_cast<double>(dot), pixels(random) * 1000);
    }
    expectNoMismatch(t);
}

TEST(SoftExtended, MatchesX87OnRoundingCornerCases) {
    // Significands at the edges of a binade and with their low bits at and around one half, against
    // every alignment distance that decides rounding bits, sticky bits and carries.
    const uint64_t significands[] = {
        0x8000000000000000ull, 0x8000000000000001ull, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFEull,
        0xC000000000000000ull, 0x8000000000000003ull, 0xAAAAAAAAAAAAAAABull, 0x8000000080000000ull,
        0xFFFFFFFF00000000ull, 0x80000000FFFFFFFFull, 0xB504F333F9DE6484ull, 0x8000000000000800ull};
    Tally t;
    for (uint64_t ma : significands)
        for (uint64_t mb : significands)
            for (int distance = 0; distance <= 140; ++distance)
                for (int signs = 0; signs < 4; ++signs) {
                    const long double a = hard(SoftExtended::fromBits((signs & 1 ? 0x8000 : 0) | 16383, ma));
                    const long double b = hard(SoftExtended::fromBits((signs & 2 ? 0x8000 : 0) | (16383 - distance), mb));
                    compareAll(t, a, b);
                    compareAll(t, b, a);
                }

    // Products and quotients of floats: the smallest and largest of each kind, and neighbours of 1.
    const float floats[] = {FLT_TRUE_MIN, 2 * FLT_TRUE_MIN, FLT_MIN, std::nextafter(FLT_MIN, 0.0f), FLT_MAX,
                            std::nextafter(FLT_MAX, 0.0f), 1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f),
                            3.0f, 0.1f, 16777215.0f, 16777217.0f, 0.70710677f, 0.55228477f, 1.2732395f};
    for (float fa : floats)
        for (float fb : floats)
            for (int signs = 0; signs < 4; ++signs) {
                const long double a = signs & 1 ? -fa : fa, b = signs & 2 ? -fb : fb;
                compareAll(t, a, b);
                compareAll(t, a * b, b);
                compareAll(t, a / b, a * b);
            }

    // Ties and near-ties on the way to float and double: 24 and 53 significant bits and then one
    // half, a little below or above it, in normal and subnormal ranges and at the overflow edge.
    for (int keep : {24, 53})
        for (uint64_t low : {0ull, 1ull})
            for (int nearHalf : {-1, 0, 1})
                for (int exponent : {0, -126, -130, -149, -150, 127, 128, -1022, -1050, -1074, -1075, 1023, 1024}) {
                    const uint64_t half = 1ull << (63 - keep);
                    const uint64_t m = 0x8000000000000000ull | (low << (64 - keep)) | (half + nearHalf);
                    compareAll(t, hard(SoftExtended::fromBits(16383 + exponent, m)), 1.0L);
                    compareAll(t, hard(SoftExtended::fromBits(0x8000 | (16383 + exponent), m)), 1.0L);
                }

    // Truncation at the edges of the int range.
    for (long double edge : {2147483647.0L, 2147483648.0L, -2147483648.0L, -2147483649.0L})
        for (long double offset : {-0.5L, -0x1p-32L, 0.0L, 0x1p-32L, 0.5L}) compareAll(t, edge + offset, 1.0L);
    expectNoMismatch(t);
}

TEST(SoftExtended, MatchesX87OnSpecialValues) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double quiet = hard(SoftExtended::fromBits(0x7FFF, 0xC000000000001234ull));
    const long double quietNegative = hard(SoftExtended::fromBits(0xFFFF, 0xC000000000001234ull));
    const long double quietLarger = hard(SoftExtended::fromBits(0x7FFF, 0xC000000000005678ull));
    const long double signalling = hard(SoftExtended::fromBits(0x7FFF, 0x8000000000009999ull));
    const long double specials[] = {0.0L, -0.0L, 1.0L, -1.0L, inf, -inf, quiet, quietNegative, quietLarger, signalling,
                                    LDBL_MAX, -LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, -LDBL_TRUE_MIN, 3 * LDBL_TRUE_MIN,
                                    LDBL_MIN / 3, 0x1p16000L, 0x1p-16000L, 1e300L, 3e9L, -3e9L};
    Tally t;
    for (long double a : specials)
        for (long double b : specials) compareAll(t, a, b);
    // Loading floats and doubles: signalling and quiet NaNs with payloads, infinities, subnormals.
    for (uint64_t bits : {0x7F800001ull, 0xFFC01234ull, 0x7F800000ull, 0x00000001ull, 0x807FFFFFull})
        compareLoads(t, floatOf(static_cast<uint32_t>(bits)), 0, INT_MIN);
    for (uint64_t bits : {0x7FF0000000000001ull, 0xFFF8000000ABCDEFull, 0x0000000000000001ull, 0x800FFFFFFFFFFFFFull}) {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        compareLoads(t, 0, d, INT_MAX);
    }
    expectNoMismatch(t);
}

// Sine, cosine and arcsine: both types, the same steps, the same bits.
TEST(Elementary, SameBitsFromTheX87UnitAndSoftExtended) {
    Tally t;
    for (double x = 0x1p-30; x < 0x1p30; x *= 1.000173) {
        t.same("sine", x, 0, elementary::sine<long double>(x), elementary::sine<SoftExtended>(x));
        t.same("cosine", x, 0, elementary::cosine<long double>(x), elementary::cosine<SoftExtended>(x));
        t.same("sine", -x, 0, elementary::sine<long double>(-x), elementary::sine<SoftExtended>(-x));
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        // The arcsine's argument is a half-diagonal (an int) times a float below 1/sqrt(2) of it.
        const int h = 1 + static_cast<int>(random() % 11585);
        const float k = std::uniform_real_distribution<float>(0.0f, 0.7072f / h)(random);
        const double s = static_cast<double>(static_cast<long double>(h) * k);
        t.same("arcsine", s, 0, elementary::arcsine<long double>(s), elementary::arcsine<SoftExtended>(s));
    }
    for (double s : {0.0, -0.0, 0.5, std::nextafter(0.5, 1.0), 1.0, -1.0, 0x1p-1074, 1.5, double(NAN), double(INFINITY)})
        t.same("arcsine", s, 0, elementary::arcsine<long double>(s), elementary::arcsine<SoftExtended>(s));
    for (double x : {0.0, -0.0, M_PI_4, 0x1p30, double(INFINITY), -double(INFINITY), double(NAN)}) {
        t.same("sine", x, 0, elementary::sine<long double>(x), elementary::sine<SoftExtended>(x));
        t.same("cosine", x, 0, elementary::cosine<long double>(x), elementary::cosine<SoftExtended>(x));
    }
    expectNoMismatch(t);
}

// The turn's angle is fl(sqrt(n) * 0.0005) for a whole n from 1 to 2^65: 0, or a float from 0.0005
// to 3.04e6. For every float in between, rounded to float as the rotation stores them, our sine and
// cosine are those of the C library's x87 sinl and cosl, which the golden frames were drawn with.
TEST(Elementary, SineAndCosineRoundToTheCLibrarysFloatsForEveryAngleOfATurn) {
    const float first = std::ldexp(1.0f, -11), last = std::ldexp(1.0f, 22);
    ASSERT_LE(first, static_cast<float>(std::sqrt(1.0) * 0.0005));
    ASSERT_GE(last, static_cast<float>(std::sqrt(0x1p65) * 0.0005));
    const uint32_t from = bitsOf(first), to = bitsOf(last);
    struct Part {
        long checks = 0, mismatches = 0;
        float firstMismatch = 0;
    };
    Part parts[2];
    // Two threads, each every other float: a minute's work in half of it.
    const auto run = [&](int which) {
        Part& p = parts[which];
        for (uint32_t bits = from + which; bits < to; bits += 2) {
            const float angle = floatOf(bits);
            long double s, c;
            sincosl(static_cast<double>(angle), &s, &c);
            const bool same = bitsOf(static_cast<float>(elementary::sine<long double>(angle))) == bitsOf(static_cast<float>(s)) &&
                              bitsOf(static_cast<float>(elementary::cosine<long double>(angle))) == bitsOf(static_cast<float>(c));
            p.checks += 2;
            if (!same && p.mismatches++ == 0) p.firstMismatch = angle;
        }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    const long checks = parts[0].checks + parts[1].checks, mismatches = parts[0].mismatches + parts[1].mismatches;
    EXPECT_EQ(mismatches, 0) << "first at " << parts[0].firstMismatch << " or " << parts[1].firstMismatch;
    std::printf("%ld angles, %ld checks\n", checks / 2, checks);
}

// The arcsine bends the Bezier curves: its 64 bits are ours, but what the drawing keeps of them,
// the handle length rounded to float, is what the C library's asinl gave.
TEST(Elementary, ArcsineGivesTheCLibrarysBezierHandles) {
    std::mt19937_64 random(11);
    long checks = 0, mismatches = 0;
    for (int i = 0; i < 1000000; ++i) {
        const int h = 1 + static_cast<int>(random() % 11585);
        const float k = std::uniform_real_distribution<float>(0.0f, 0.7072f / h)(random);
        const double s = static_cast<double>(static_cast<long double>(h) * k);
        const float handle = static_cast<float>(static_cast<long double>(h) * 0.55228477f);
        const float ours = static_cast<float>(elementary::arcsine<long double>(s) * handle * 1.2732395447351627);
        const float library = static_cast<float>(asinl(s) * handle * 1.2732395447351627);
        ++checks;
        mismatches += bitsOf(ours) != bitsOf(library);
    }
    EXPECT_EQ(mismatches, 0) << "in " << checks;
}

} // namespace

#endif
