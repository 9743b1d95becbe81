#pragma once
// Counts heap allocations, for tests that check steady-state frames allocate nothing.
// Replaces the global allocation functions of the whole test program, so include it from
// exactly one source file of a program. Every form is replaced (plain, array, nothrow,
// sized): a sanitizer build reports a block allocated by one family and freed by another.
#include <atomic>
#include <cstdlib>
#include <new>

namespace rivlo_test_support {
inline std::atomic<long> heapAllocations{0};

inline void* CountedAlloc(std::size_t n) {
    ++heapAllocations;
    return std::malloc(n ? n : 1);
}
}  // namespace rivlo_test_support

// The number of allocations made so far by the whole program.
inline long HeapAllocations() { return rivlo_test_support::heapAllocations.load(); }

void* operator new(std::size_t n) {
    if (void* p = rivlo_test_support::CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = rivlo_test_support::CountedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return rivlo_test_support::CountedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return rivlo_test_support::CountedAlloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
