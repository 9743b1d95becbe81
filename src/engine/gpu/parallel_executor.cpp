/*
 * Runs loop blocks inside a TBB arena sized to the thread limit, or directly on the caller when
 * splitting gains nothing.
 */
#include "engine/gpu/parallel_executor.hpp"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace engine {

struct ParallelExecutor::Arena {
    tbb::task_arena arena;
    explicit Arena(int threads) : arena(threads) {}
};

ParallelExecutor::ParallelExecutor(int maxThreads) { SetMaxThreads(maxThreads); }

// Defined here because unique_ptr needs the complete Arena type to delete it.
ParallelExecutor::~ParallelExecutor() = default;

void ParallelExecutor::SetMaxThreads(int maxThreads) {
    maxThreads_ = maxThreads < 0 ? 0 : maxThreads;
    // Replaces the old arena, so no loop may be running in it.
    arena_ = std::make_unique<Arena>(ThreadCount());
}

int ParallelExecutor::ThreadCount() const {
    return maxThreads_ > 0 ? maxThreads_ : tbb::info::default_concurrency();
}

void ParallelExecutor::ForBlocks(int count, int grain, BlockFunction fn, void* body) const {
    if (count <= 0) return;
    if (grain < 1) grain = 1;
    if (ThreadCount() == 1 || count <= grain) {
        fn(body, 0, count);
        return;
    }
    arena_->arena.execute([&] {
        // Ranges split only while longer than grain: 100 at grain 30 can become 50, then 25.
        tbb::parallel_for(tbb::blocked_range<int>(0, count, static_cast<std::size_t>(grain)),
                          [&](const tbb::blocked_range<int>& r) { fn(body, r.begin(), r.end()); });
    });
}

}  // namespace engine
