#pragma once

#include <cstddef>

// The largest single heap block allocated while a watch lives, on any
// thread. Only the AddressSanitizer build can see allocations; elsewhere
// available() is false and tests that need a watch skip.
//
// Checks that a malformed file cannot make the program ask for memory out
// of proportion to its size: under the sanitizer such a request is an abort
// or a long stall, so the test fails either way, before the block is used.
class AllocationWatch
{
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool available();
    // Bytes of the largest block since construction (or the last reset).
    std::size_t largest() const;
    void reset();
};

#define TQ_REQUIRE_ALLOCATION_WATCH()                                                              \
    do {                                                                                           \
        if (!AllocationWatch::available())                                                         \
            QSKIP("allocations are only seen in the AddressSanitizer build");                      \
    } while (false)
