// The allocation counter sees every way a program allocates: C++ new in all its forms and the
// C allocation functions that Bullet and other C code use.
#include "support/allocation_counter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

struct alignas(64) Wide {
    float lanes[16];
};

// Kept out of line and through volatile pointers, so that no call below is folded away.
template <typename Fn>
[[gnu::noinline]] long AllocationsOf(Fn&& fn) {
    const long before = HeapAllocations();
    fn();
    return HeapAllocations() - before;
}

TEST(AllocationCounter, CountsEveryAllocationFunction) {
    void* volatile sink = nullptr;
    struct Case {
        const char* name;
        void (*run)(void* volatile&);
    };
    const Case cases[] = {
        {"new", [](void* volatile& s) { s = new int(1); delete static_cast<int*>(s); }},
        {"new[]", [](void* volatile& s) { s = new int[4]; delete[] static_cast<int*>(s); }},
        {"nothrow new", [](void* volatile& s) { s = new (std::nothrow) int(1); delete static_cast<int*>(s); }},
        {"aligned new", [](void* volatile& s) { s = new Wide(); delete static_cast<Wide*>(s); }},
        {"aligned new[]", [](void* volatile& s) { s = new Wide[2]; delete[] static_cast<Wide*>(s); }},
        {"malloc", [](void* volatile& s) { s = std::malloc(24); std::free(s); }},
        {"calloc", [](void* volatile& s) { s = std::calloc(3, 8); std::free(s); }},
        {"realloc of nothing", [](void* volatile& s) { s = std::realloc(nullptr, 24); std::free(s); }},
        {"aligned_alloc", [](void* volatile& s) { s = std::aligned_alloc(64, 128); std::free(s); }},
        {"posix_memalign", [](void* volatile& s) {
             void* p = nullptr;
             ASSERT_EQ(posix_memalign(&p, 64, 128), 0);
             s = p;
             std::free(s);
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(AllocationsOf([&] { c.run(sink); }), 1) << c.name;

    // Growing a block counts; freeing and reusing what a vector reserved do not.
    void* block = std::malloc(16);
    EXPECT_EQ(AllocationsOf([&] { block = std::realloc(block, 4096); }), 1);
    std::free(block);
    std::vector<int> reserved;
    reserved.reserve(64);
    EXPECT_EQ(AllocationsOf([&] {
                  for (int i = 0; i < 64; ++i) reserved.push_back(i);
                  reserved.clear();
              }),
              0);
}

}  // namespace
