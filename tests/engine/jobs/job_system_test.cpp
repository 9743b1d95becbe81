/*
 * Runs small jobs on real worker threads and checks the order, completeness and repeatability of
 * their results. Jobs are chained by passing one handle, or a list of them, to the next Schedule
 * call, and Complete on a handle waits for its job and everything before it. The lambdas capture
 * locals of the test by reference, so each test must complete its jobs, or destroy the system,
 * before those locals go away. Where plain variables are shared, the dependency order and the
 * final Complete are what make access to them orderly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/jobs/job_system.hpp"

using namespace engine;

namespace {

// Polls with short sleeps. Called inside a job, it occupies that worker until the flag is set, so
// the test must set the flag before it waits for the job.
void WaitUntil(const std::atomic<bool>& flag) {
    while (!flag.load()) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

}  // namespace

TEST(JobHandle, DefaultAndUnscheduledHandlesCountAsCompleted) {
    JobHandle none;
    EXPECT_TRUE(none.IsCompleted());
    none.Complete();  // returns at once
    JobSystem jobs(2);
    // Combining only handles that were never scheduled must give one that completes too, not one
    // that waits for a job that does not exist.
    JobHandle combined = jobs.CombineDependencies(std::vector<JobHandle>{JobHandle{}, JobHandle{}});
    combined.Complete();
    EXPECT_TRUE(combined.IsCompleted());
}

// A chain of three: fill the buffer, sum it, double it. Each stage gives a different result if it
// runs too early.
TEST(JobSystem, DependentJobRunsAfterItsDependency) {
    JobSystem jobs(4);
    std::vector<int> buffer(1000, 0);
    std::atomic<bool> release{false};
    std::atomic<bool> firstDone{false};
    // This flag and `sum` are plain variables written by a worker. Reading them here is sound only
    // after last.Complete().
    bool secondSawFirst = false;
    long long sum = 0;

    JobHandle fill = jobs.Schedule([&] {
        WaitUntil(release);  // held back, so the dependent job would run first if it could
        for (int i = 0; i < 1000; ++i) buffer[static_cast<size_t>(i)] = i;
        firstDone = true;
    });
    JobHandle add = jobs.Schedule([&] {
        secondSawFirst = firstDone.load();
        for (int v : buffer) sum += v;
    }, fill);
    JobHandle last = jobs.ScheduleParallelFor(1000, 64, [&](int i) { buffer[static_cast<size_t>(i)] *= 2; }, add);

    // Gives a dependent job that ignores its dependency time to start, so that the checks below
    // would catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(fill.IsCompleted());
    EXPECT_FALSE(add.IsCompleted());
    EXPECT_FALSE(last.IsCompleted());
    release = true;
    // Waiting for the last job is enough; the two before it must have finished for it to run.
    last.Complete();
    EXPECT_TRUE(fill.IsCompleted());
    EXPECT_TRUE(add.IsCompleted());
    EXPECT_TRUE(secondSawFirst);
    // 499,500 is the sum of 0 to 999 before doubling. Had the doubling run first, it would be
    // 999,000.
    EXPECT_EQ(sum, 999LL * 1000 / 2);
    EXPECT_EQ(buffer[999], 1998);
}

TEST(JobSystem, JobsProgressWithoutAnyoneWaiting) {
    // Holders poll IsCompleted() once a frame and never block; a single worker must still run.
    JobSystem jobs(1);
    std::atomic<int> counter{0};
    JobHandle a = jobs.Schedule([&] { ++counter; });
    JobHandle b = jobs.Schedule([&] { ++counter; }, a);
    for (int frame = 0; frame < 2000 && !b.IsCompleted(); ++frame)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above gives up after 2000 short sleeps, so a pool that makes no progress fails here
    // instead of hanging the test.
    EXPECT_TRUE(b.IsCompleted());
    EXPECT_EQ(counter.load(), 2);
}

TEST(JobSystem, JobWaitingOnSeveralDependencies) {
    JobSystem jobs(3);
    std::atomic<int> done{0};
    std::vector<JobHandle> parts;
    // Each part sleeps before it counts, so a job that did not wait for all five would most likely
    // see a smaller number.
    for (int i = 0; i < 5; ++i) parts.push_back(jobs.Schedule([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++done;
    }));
    int seen = -1;
    JobHandle after = jobs.Schedule([&] { seen = done.load(); }, parts);
    after.Complete();
    EXPECT_EQ(seen, 5);
}

TEST(JobSystem, ParallelForResultsDoNotDependOnThreadCount) {
    constexpr int kCount = 10007;  // not a multiple of the batch size
    constexpr int kBatch = 64;
    auto run = [&](int threads) {
        JobSystem jobs(threads);
        EXPECT_EQ(jobs.ThreadCount(), threads);
        std::vector<float> out(kCount, 0.0f);
        // Rounded up: 10007 items in batches of 64 make 157 batches, the last with only 23 items.
        std::vector<float> batchSums((kCount + kBatch - 1) / kBatch, 0.0f);
        // Atomic, so that an index handed to two threads by mistake is counted twice and not lost
        // in a race.
        std::vector<std::atomic<int>> visits(kCount);
        jobs.ScheduleParallelFor(kCount, kBatch, [&](int i) {
            out[static_cast<size_t>(i)] = std::sin(static_cast<float>(i) * 0.01f) * 3.0f;
            ++visits[static_cast<size_t>(i)];
        }).Complete();
        // A per-batch float sum is only reproducible when batch boundaries are fixed.
        jobs.ScheduleParallelForBatch(kCount, kBatch, [&](int begin, int end) {
            float s = 0;
            for (int i = begin; i < end; ++i) s += out[static_cast<size_t>(i)];
            // `begin` must be a multiple of the batch size for this index to be right: a batch
            // starting at 128 writes slot 2. No two batches share a slot, so no lock is needed.
            batchSums[static_cast<size_t>(begin / kBatch)] = s;
        }).Complete();
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(visits[static_cast<size_t>(i)].load(), 1) << i;
        return std::pair(out, batchSums);
    };
    // The single-threaded run is the reference. The others must equal it bit for bit, without a
    // tolerance.
    auto reference = run(1);
    for (int threads : {2, 3, 8}) {
        auto other = run(threads);
        EXPECT_EQ(other.first, reference.first) << threads << " threads";
        EXPECT_EQ(other.second, reference.second) << threads << " threads";
    }
}

TEST(JobSystem, ParallelForEdgeCounts) {
    JobSystem jobs(2);
    struct Case { int count, batch, expectedCalls; };
    // No items means no calls, yet Complete still returns. One item in a batch of 16 is called
    // once, and a batch size of 0 is accepted and still covers all 17 items.
    for (Case c : {Case{0, 16, 0}, Case{1, 16, 1}, Case{16, 16, 16}, Case{17, 0, 17}}) {
        std::atomic<int> calls{0};
        jobs.ScheduleParallelFor(c.count, c.batch, [&](int) { ++calls; }).Complete();
        EXPECT_EQ(calls.load(), c.expectedCalls) << c.count << "/" << c.batch;
    }
}

TEST(JobSystem, ThreadCountCanChangeBetweenJobs) {
    JobSystem jobs(2);
    std::atomic<int> n{0};
    JobHandle h = jobs.ScheduleParallelFor(100, 8, [&](int) { ++n; });
    jobs.SetThreadCount(5);  // waits for the loop above first
    EXPECT_TRUE(h.IsCompleted());
    EXPECT_EQ(jobs.ThreadCount(), 5);
    jobs.ScheduleParallelFor(100, 8, [&](int) { ++n; }).Complete();
    // 100 calls from each loop: none was lost when the thread count changed.
    EXPECT_EQ(n.load(), 200);
}

TEST(JobSystem, ExceptionOfAJobSurfacesOnComplete) {
    JobSystem jobs(2);
    bool dependentRan = false;
    JobHandle bad = jobs.Schedule([] { throw std::runtime_error("broken job"); });
    JobHandle next = jobs.Schedule([&] { dependentRan = true; }, bad);
    // A dependency fixes the order only. The failed job still lets the next one run, and its
    // exception is not passed on to this handle.
    next.Complete();
    EXPECT_TRUE(dependentRan);
    EXPECT_THROW(bad.Complete(), std::runtime_error);
    // The exception is handed over once; a second Complete on the same handle returns normally.
    EXPECT_NO_THROW(bad.Complete());
    EXPECT_EQ(jobs.PendingJobs(), 0);
}

TEST(JobSystem, DestructionWaitsForScheduledJobs) {
    std::atomic<int> ran{0};
    // Declared outside the block so that the handle lives longer than the system that issued it.
    JobHandle outlives;
    {
        JobSystem jobs(2);
        JobHandle first = jobs.Schedule([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ++ran;
        });
        outlives = jobs.Schedule([&] { ++ran; }, first);
    }
    // The second job had not even started while the first slept, yet the destructor ran it as
    // well. Both are counted.
    EXPECT_EQ(ran.load(), 2);
    EXPECT_TRUE(outlives.IsCompleted());
    // The system is gone by now, so completing a finished handle must not need it.
    outlives.Complete();
}
