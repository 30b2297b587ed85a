// Helpers shared by the tests and the benchmarks: exact float comparisons, and the program's
// start values.
#pragma once

#include <cstdint>
#include <cstring>

#include "geometry/Vector.h"

inline std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float floatOf(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The same float bits in every component (a zero's sign counts).
inline bool sameBits(const Vector3& a, const Vector3& b) {
    return bitsOf(a.x) == bitsOf(b.x) && bitsOf(a.y) == bitsOf(b.y) && bitsOf(a.z) == bitsOf(b.z);
}

// Every entry that of the identity; a zero of either sign counts as zero.
inline bool isIdentity(const Matrix4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[4 * r + c] != (r == c ? 1.0f : 0.0f)) return false;
    return true;
}

// The program keeps its state in program-wide variables with static start values; tests that run
// the program more than once in a process put those back first.
void resetProgramStartValues();

// Sets up the view for a screen of the given size at the given zoom, as the form's constructor does.
void setView(int width, int height, int zoom);
