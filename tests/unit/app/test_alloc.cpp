// Frames take nothing from the heap: a thousand ticks after the first frame, with steering, zoom and
// family toggles in between, make no allocation at all. An allocation per frame costs time at every
// frame and, in a program that runs for days, invites fragmentation.
//
// This executable replaces the global operator new (and, where no sanitizer owns the allocator,
// malloc, calloc, realloc and the aligned variants) with versions that count while a window is open.
// The first allocation inside a window keeps its call stack, so a failure says where it came from.
#include <gtest/gtest.h>

#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "TestSupport.h"
#include "app/Unit1.h"
#include "geometry/Projection.h"
#include "platform/HeadlessBackend.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QV_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_SANITIZED_ALLOCATOR 1
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// The call stack of the first allocation counted in the open window.
constexpr int kMaxFrames = 32;
void* firstStack[kMaxFrames];
int firstStackDepth = 0;
bool capturing = false;

void noteAllocation() {
    if (!counting.load(std::memory_order_relaxed) || capturing) return;
    if (allocations.fetch_add(1, std::memory_order_relaxed) == 0) {
        capturing = true; // backtrace may allocate on its first use
        firstStackDepth = backtrace(firstStack, kMaxFrames);
        capturing = false;
    }
}

void openWindow() {
    allocations = 0;
    firstStackDepth = 0;
    counting = true;
}

long closeWindow() {
    counting = false;
    return allocations.load();
}

std::string firstAllocationStack() {
    if (firstStackDepth == 0) return "(no stack kept)";
    std::string s;
    char** names = backtrace_symbols(firstStack, firstStackDepth);
    for (int i = 0; i < firstStackDepth; ++i) s += std::string("  ") + (names ? names[i] : "?") + "\n";
    std::free(names);
    return s;
}

} // namespace

#ifndef QV_SANITIZED_ALLOCATOR
// glibc's own entry points: every block still comes from, and goes back to, the one allocator, so
// free needs no replacing.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);

extern "C" void* malloc(std::size_t n) {
    noteAllocation();
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t count, std::size_t n) {
    noteAllocation();
    return __libc_calloc(count, n);
}
extern "C" void* realloc(void* p, std::size_t n) {
    noteAllocation();
    return __libc_realloc(p, n);
}
extern "C" void* memalign(std::size_t alignment, std::size_t n) {
    noteAllocation();
    return __libc_memalign(alignment, n);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t n) {
    noteAllocation();
    return __libc_memalign(alignment, n);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    noteAllocation();
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

namespace {
void* rawAllocate(std::size_t n) { return __libc_malloc(n ? n : 1); }
void* rawAllocateAligned(std::size_t alignment, std::size_t n) { return __libc_memalign(alignment, n ? n : 1); }
} // namespace
#else
namespace {
void* rawAllocate(std::size_t n) { return std::malloc(n ? n : 1); }
void* rawAllocateAligned(std::size_t alignment, std::size_t n) {
    void* p = nullptr;
    return posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, n ? n : 1) == 0 ? p : nullptr;
}
} // namespace
#endif

namespace {
void* countedNew(std::size_t n) {
    noteAllocation();
    if (void* p = rawAllocate(n)) return p;
    throw std::bad_alloc();
}
void* countedNew(std::size_t n, std::align_val_t a) {
    noteAllocation();
    if (void* p = rawAllocateAligned(static_cast<std::size_t>(a), n)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) { return countedNew(n); }
void* operator new[](std::size_t n) { return countedNew(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    noteAllocation();
    return rawAllocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    noteAllocation();
    return rawAllocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) { return countedNew(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedNew(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// Keeps the compiler from proving the allocations below unused and dropping them.
void* volatile sink;

TEST(AllocationCounter, SeesEveryWayTheProgramCouldAllocate) {
    openWindow();
    sink = new int(1);
    const long afterNew = allocations.load();
    delete static_cast<int*>(sink);
    {
        std::string grown(100, 'x'); // beyond the small-string buffer
        sink = &grown;
    }
    const long afterString = allocations.load();
    sink = std::malloc(64);
    const long afterMalloc = allocations.load();
    std::free(sink);
    closeWindow();
    sink = new int(2); // outside the window: not counted
    delete static_cast<int*>(sink);
    EXPECT_EQ(afterNew, 1);
    EXPECT_EQ(afterString, 2);
#ifndef QV_SANITIZED_ALLOCATOR
    EXPECT_EQ(afterMalloc, 3);
#else
    (void)afterMalloc; // the sanitizer owns malloc here
#endif
    EXPECT_EQ(allocations.load(), afterMalloc);
    EXPECT_NE(firstStackDepth, 0);
}

TEST(Frames, AThousandTicksWithSteeringZoomAndTogglesAllocateNothing) {
    resetProgramStartValues();
    constexpr int W = 1920, H = 1080, CX = W / 2, CY = H / 2;
    constexpr long kTicks = 1000;
    THeadlessBackend backend(W, H);
    backend.QueueTick(); // the first frame may set things up
    long queued = 0;
    auto ticks = [&](long n) {
        backend.QueueTick(n);
        queued += n;
    };
    const TShiftState left = TShiftState() << ssLeft;
    for (int round = 0; queued < kTicks; ++round) {
        backend.QueueMouseMove(CX + 100 + 37 * round, CY + 60 - 53 * round);
        ticks(10);
        // Zoom from the top row, through the middle, to beyond the bottom of the window.
        backend.QueueMouseMove(CX, (round * 229) % (H + 200) - 100, left);
        ticks(10);
        backend.QueueKey(static_cast<WORD>(49 + round % 5));
        ticks(10);
        backend.QueueKey(static_cast<WORD>(49 + round % 5));
        backend.QueueKey(static_cast<WORD>(49 + (round + 2) % 5));
        ticks(10);
        backend.QueueMouseMove(CX, CY); // standing still
        ticks(5);
        backend.QueueKey(static_cast<WORD>(49 + (round + 2) % 5));
        backend.QueueMouseMove(-500, H + 700); // far outside the window
        ticks(5);
    }
    const long lastFrame = 1 + queued;
    backtrace(firstStack, kMaxFrames); // its first use loads the unwinder, outside any window
    int zoomsSeen = 0, lastScale = scale;
    backend.AfterTick = [&](long frame) {
        if (frame == 1) openWindow();
        if (frame == lastFrame) closeWindow();
        if (scale != lastScale) ++zoomsSeen, lastScale = scale;
    };
    const int status = RunProgram(backend, QuorvelantisMain);
    const long counted = closeWindow();

    EXPECT_EQ(status, 0);
    ASSERT_EQ(backend.TicksDelivered(), lastFrame);
    ASSERT_GE(queued, kTicks);
    EXPECT_GT(zoomsSeen, 5); // the drags did zoom
    EXPECT_EQ(counted, 0) << "the first allocation during the frames came from:\n" << firstAllocationStack();
}

} // namespace
