#pragma once
// Counts heap allocations, for tests and benchmarks that check steady-state frames allocate
// nothing. Replaces the global allocation functions of the whole program, so include it from
// exactly one source file of a program. Every form is replaced (plain, array, nothrow, sized),
// so that no block is freed by another family; the replacements stay out of line: inlined
// into a caller, g++ would pair the free with the new it can see and warn.
#include <atomic>
#include <cstdlib>
#include <new>

namespace rivlo_test_support {
inline std::atomic<long> heapAllocations{0};

[[gnu::noinline]] inline void* CountedAlloc(std::size_t n) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
[[gnu::noinline]] inline void CountedFree(void* p) { std::free(p); }
}  // namespace rivlo_test_support

// The number of allocations made so far by the whole program.
inline long HeapAllocations() { return rivlo_test_support::heapAllocations.load(std::memory_order_relaxed); }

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
[[gnu::noinline]] void operator delete(void* p) noexcept { rivlo_test_support::CountedFree(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { rivlo_test_support::CountedFree(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { rivlo_test_support::CountedFree(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { rivlo_test_support::CountedFree(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { rivlo_test_support::CountedFree(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { rivlo_test_support::CountedFree(p); }
