// The blocking parallel-for a frame calls every frame: fixed batches, each index once, done on
// return, errors passed on, and no allocation once the workers are up.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "support/allocation_counter.hpp"

namespace engine {
namespace {

TEST(RunParallelForBatch, CoversEveryIndexOnceInTheSameBatchesForAnyThreadCount) {
    for (int count : {0, 1, 15, 16, 17, 1000}) {
        std::vector<std::pair<int, int>> expected;
        for (int b = 0; b < count; b += 16) expected.emplace_back(b, std::min(count, b + 16));
        for (int threads : {1, 4}) {
            JobSystem jobs(threads);
            std::mutex m;
            std::vector<std::pair<int, int>> batches;
            std::vector<int> hits(static_cast<std::size_t>(count), 0);
            jobs.RunParallelForBatch(count, 16, [&](int begin, int end) {
                for (int i = begin; i < end; ++i) ++hits[static_cast<std::size_t>(i)];
                std::lock_guard lock(m);
                batches.emplace_back(begin, end);
            });
            std::sort(batches.begin(), batches.end());
            EXPECT_EQ(batches, expected) << count << " indices, " << threads << " threads";
            EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }));
        }
    }
}

TEST(RunParallelForBatch, PassesABatchErrorToTheCaller) {
    JobSystem jobs(4);
    auto failing = [](int begin, int) {
        if (begin == 32) throw std::runtime_error("batch failed");
    };
    EXPECT_THROW(jobs.RunParallelForBatch(100, 16, failing), std::runtime_error);
    std::atomic<int> n{0};
    jobs.RunParallelForBatch(100, 16, [&](int begin, int end) { n += end - begin; });
    EXPECT_EQ(n.load(), 100);
}

TEST(RunParallelForBatch, AllocatesNothingOnceWarm) {
    JobSystem jobs(4);
    std::vector<float> values(4096, 1.0f);
    auto body = [&](int begin, int end) {
        for (int i = begin; i < end; ++i) values[static_cast<std::size_t>(i)] *= 1.0001f;
    };
    for (int i = 0; i < 20; ++i) jobs.RunParallelForBatch(4096, 64, body);
    // A worker that first joins late (a loaded machine) grows the task pool once, so a window
    // of 200 calls may see a few allocations before the pool settles; an allocation per call
    // would show in every window.
    long extra = 0;
    for (int window = 0; window < 5; ++window) {
        const long before = HeapAllocations();
        for (int i = 0; i < 200; ++i) jobs.RunParallelForBatch(4096, 64, body);
        extra = HeapAllocations() - before;
        if (extra == 0) break;
    }
    EXPECT_EQ(extra, 0);
}

}  // namespace
}  // namespace engine
