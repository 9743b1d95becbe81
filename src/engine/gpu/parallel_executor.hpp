#pragma once
// Runs a loop over [0, count) in parallel blocks on a bounded number of threads. The block
// split changes with the thread count, so callers compute every index independently.
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class ParallelExecutor {
public:
    // 0 = as many threads as the machine offers.
    explicit ParallelExecutor(int maxThreads = 0);
    ~ParallelExecutor();
    ParallelExecutor(const ParallelExecutor&) = delete;
    ParallelExecutor& operator=(const ParallelExecutor&) = delete;

    void SetMaxThreads(int maxThreads);
    int MaxThreads() const { return maxThreads_; }
    // The thread count in use: MaxThreads(), or the machine's count when that is 0.
    int ThreadCount() const;

    // body(begin, end) over blocks of at least `grain` indices. Takes the body by reference,
    // so a call allocates nothing.
    template <class Body>
    void For(int count, int grain, Body&& body) const {
        using B = std::remove_reference_t<Body>;
        ForBlocks(count, grain, [](void* b, int begin, int end) { (*static_cast<B*>(b))(begin, end); },
                  const_cast<void*>(static_cast<const void*>(&body)));
    }

private:
    using BlockFunction = void (*)(void* body, int begin, int end);
    void ForBlocks(int count, int grain, BlockFunction fn, void* body) const;

    struct Arena;
    int maxThreads_ = 0;
    std::unique_ptr<Arena> arena_;
};

}  // namespace engine
