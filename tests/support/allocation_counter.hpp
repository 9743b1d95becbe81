#pragma once
// Counts heap allocations, for tests and benchmarks that check steady-state frames allocate
// nothing. Include it from exactly one source file of a program.
//
// Every allocation of the process is counted, C and C++, aligned or not: Bullet and other C
// code allocate through malloc and its aligned forms, and the C++ run time's operator new, in
// all its forms (array, nothrow, aligned), is replaced below to allocate through them too.
// - Normally the program's own malloc, calloc, realloc, posix_memalign, aligned_alloc and
//   memalign count and hand the work to the C library's allocator (glibc's __libc_* entry
//   points), and free hands back to it.
// - Under AddressSanitizer the sanitizer owns those functions; defining them again would clash.
//   There the sanitizer's allocation hook counts, with the same meaning.
// CppHeapAllocations() counts only the program's own operator new calls, for the few checks
// that run code allocating on its own behind our back (a GL driver).
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define RIVLO_COUNT_THROUGH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIVLO_COUNT_THROUGH_SANITIZER 1
#endif
#endif

namespace rivlo_test_support {
inline std::atomic<long> heapAllocations{0};
inline std::atomic<long> cppAllocations{0};
inline void CountAllocation() { heapAllocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace rivlo_test_support

// The number of allocations made so far by the whole program.
inline long HeapAllocations() { return rivlo_test_support::heapAllocations.load(std::memory_order_relaxed); }
// The number of operator new calls made so far (each is also one of HeapAllocations()).
inline long CppHeapAllocations() { return rivlo_test_support::cppAllocations.load(std::memory_order_relaxed); }

#if defined(RIVLO_COUNT_THROUGH_SANITIZER)

// Declared here: g++ ships the sanitizer's run time without its interface headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));

namespace rivlo_test_support {
inline void OnSanitizerAllocation(const volatile void*, std::size_t) { CountAllocation(); }
inline void OnSanitizerFree(const volatile void*) {}  // the sanitizer takes no hook pair without one
// Not inline: an inline variable nobody reads may be dropped together with its initialiser.
[[maybe_unused]] static const int sanitizerHookInstalled =
    __sanitizer_install_malloc_and_free_hooks(OnSanitizerAllocation, OnSanitizerFree);
}  // namespace rivlo_test_support

#else

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
    rivlo_test_support::CountAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    rivlo_test_support::CountAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
    // Growing or moving a block is an allocation; so is realloc(nullptr, n).
    if (size != 0) rivlo_test_support::CountAllocation();
    return __libc_realloc(block, size);
}
void free(void* block) noexcept { __libc_free(block); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    rivlo_test_support::CountAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    rivlo_test_support::CountAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    rivlo_test_support::CountAllocation();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr && size != 0) return ENOMEM;
    *block = p;
    return 0;
}
}

#endif

// C++ allocation: counted here for CppHeapAllocations(), and by the allocator below it for
// HeapAllocations(). Every form is replaced, so that no block is freed by another family; the
// replacements stay out of line: inlined into a caller, g++ would pair the free with the new it
// can see and warn.
namespace rivlo_test_support {
[[gnu::noinline]] inline void* CppAlloc(std::size_t n) {
    cppAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
[[gnu::noinline]] inline void* CppAlignedAlloc(std::size_t n, std::align_val_t a) {
    cppAllocations.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    const std::size_t align = static_cast<std::size_t>(a) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(a);
    return posix_memalign(&p, align, n ? n : 1) == 0 ? p : nullptr;
}
[[gnu::noinline]] inline void CppFree(void* p) { std::free(p); }
}  // namespace rivlo_test_support

void* operator new(std::size_t n) {
    if (void* p = rivlo_test_support::CppAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = rivlo_test_support::CppAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = rivlo_test_support::CppAlignedAlloc(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = rivlo_test_support::CppAlignedAlloc(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return rivlo_test_support::CppAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return rivlo_test_support::CppAlloc(n); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return rivlo_test_support::CppAlignedAlloc(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return rivlo_test_support::CppAlignedAlloc(n, a);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { rivlo_test_support::CppFree(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    rivlo_test_support::CppFree(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    rivlo_test_support::CppFree(p);
}
