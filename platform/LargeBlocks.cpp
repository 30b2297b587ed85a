#include "platform/LargeBlocks.h"

// Any header of the C library says whether it is glibc.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void GiveLargeBlocksBack() {
#if defined(__GLIBC__)
    // glibc raises its mapping threshold to the size of each mapped block freed: after the first
    // change of resolution every frame buffer came from the heap, whose freed middle is never
    // returned, and each change of size left the process a few megabytes larger. A fixed threshold
    // keeps the adjustment off. Frames allocate nothing this large, so nothing is mapped per frame.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
