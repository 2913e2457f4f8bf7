#include "heap.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void steadyHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // Setting either also stops the library from moving them later.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}
