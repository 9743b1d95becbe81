#pragma once
// Runs a loop over [0, count) in parallel blocks on a bounded number of threads. The block
// split changes with the thread count, so callers compute every index independently.
#include <functional>
#include <memory>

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

    // body(begin, end) over blocks of at least `grain` indices.
    void For(int count, int grain, const std::function<void(int, int)>& body) const;

private:
    struct Arena;
    int maxThreads_ = 0;
    std::unique_ptr<Arena> arena_;
};

}  // namespace engine
