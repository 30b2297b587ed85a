// The x87 control word on Windows: the geometry's results hold only at 64-bit precision, rounding to
// nearest, and Windows starts threads at 53 bits. A transform whose exact sum lies just above a
// float's halfway point (1 + 2^-24 + 2^-60) shows the difference: rounded to 53 bits first it
// becomes the halfway point itself and then rounds to even.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "geometry/Vector.h"
#include "platform/win32/X87ControlWord.h"

namespace {

std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The frame's operation on the sensitive input: the x its transform gives.
std::uint32_t sensitiveTransform() {
    Matrix4 m = scaledIdentity(1.0f);
    m.m[1] = 1.0f;
    m.m[2] = 0x1p-30f;
    Vector3 v(1.0f, 0x1p-24f, 0x1p-30f);
    transform(v, m);
    return bitsOf(v.x);
}

void setControlWord(unsigned short word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

unsigned short withPrecision53(unsigned short word) {
    return static_cast<unsigned short>((word & ~kX87PrecisionMask) | 0x0200);
}

TEST(X87, TheMainThreadComputesExactlyAndTheInputIsOneThatPrecisionChanges) {
    ASSERT_TRUE(X87Exact()) << std::hex << X87ControlWord();
    const std::uint32_t exact = sensitiveTransform();
    const unsigned short saved = X87ControlWord();
    setControlWord(withPrecision53(saved));
    const std::uint32_t coarse = sensitiveTransform();
    setControlWord(saved);
    // Otherwise the thread test below could not tell the two precisions apart.
    EXPECT_NE(exact, coarse);
    EXPECT_EQ(sensitiveTransform(), exact);
}

TEST(X87, MakingItExactKeepsTheExceptionMasksAndSaysWhetherItHadTo) {
    const unsigned short saved = X87ControlWord();
    // 53 bits, rounding toward zero, every exception masked but precision's.
    setControlWord(static_cast<unsigned short>(0x0E00 | 0x003F));
    EXPECT_FALSE(X87Exact());
    EXPECT_TRUE(MakeX87Exact());
    EXPECT_TRUE(X87Exact());
    EXPECT_EQ(X87ControlWord() & 0x003F, 0x003F);
    EXPECT_FALSE(MakeX87Exact());
    setControlWord(saved);
}

struct ThreadResult {
    unsigned short startWord = 0;
    bool changed = false;
    bool exactAfter = false;
    std::uint32_t value = 0;
};

DWORD WINAPI computeInThread(void* p) {
    auto* r = static_cast<ThreadResult*>(p);
    r->startWord = X87ControlWord();
    r->changed = MakeX87Exact();
    r->exactAfter = X87Exact();
    r->value = sensitiveTransform();
    return 0;
}

TEST(X87, AThreadOfWindowsOwnComputesAsTheMainThreadOnceMadeExact) {
    const std::uint32_t exact = sensitiveTransform();
    ThreadResult r;
    HANDLE thread = CreateThread(nullptr, 0, computeInThread, &r, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(r.exactAfter);
    EXPECT_EQ(r.value, exact);
    EXPECT_EQ(r.changed, (r.startWord & (kX87PrecisionMask | kX87RoundingMask)) != kX87Precision64)
        << "the thread started with control word " << std::hex << r.startWord;
    std::printf("a new thread started with x87 control word %04X\n", r.startWord);
}

} // namespace
