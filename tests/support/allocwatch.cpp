/*
 * Records the largest single heap allocation seen while at least one watch is alive, using
 * AddressSanitizer's malloc hook. The peak and watch count are process-wide, so watches share one
 * figure. Without the sanitizer, largest() stays 0.
 */
#include "allocwatch.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define TQ_HAVE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_HAVE_ASAN 1
#endif
#endif

#ifdef TQ_HAVE_ASAN
// Not declared by every compiler's sanitizer headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*)(const volatile void*, std::size_t), void (*)(const volatile void*));
#endif

namespace {

std::atomic<std::size_t> largestBlock { 0 };
std::atomic<int> watches { 0 };

#ifdef TQ_HAVE_ASAN
void onMalloc(const volatile void*, std::size_t size)
{
    if (watches.load(std::memory_order_relaxed) == 0)
        return;
    std::size_t seen = largestBlock.load(std::memory_order_relaxed);
    // A failed exchange reloads seen: with size 100, if another thread stores 128 first, the loop
    // ends and 128 stays.
    while (size > seen && !largestBlock.compare_exchange_weak(seen, size)) { }
}

void onFree(const volatile void*)
{
}
#endif

bool installHooks()
{
#ifdef TQ_HAVE_ASAN
    return __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
#else
    return false;
#endif
}

} // namespace

bool AllocationWatch::available()
{
    // The static initialiser installs the hooks only once, however many watches are created.
    static const bool installed = installHooks();
    return installed;
}

AllocationWatch::AllocationWatch()
{
    available();
    // Counting up before the reset makes the hook live.
    ++watches;
    reset();
}

AllocationWatch::~AllocationWatch()
{
    --watches;
}

std::size_t AllocationWatch::largest() const
{
    return largestBlock.load();
}

void AllocationWatch::reset()
{
    largestBlock.store(0);
}
