#pragma once
// Background jobs on a pool of worker threads. Whoever creates a JobSystem owns it: there is no
// process-wide scheduler. Jobs read and write only the buffers handed to them; the owner waits
// for a job's handle before it touches those buffers again.
//
// Parallel-for splits [0, count) into batches [k * batchSize, (k + 1) * batchSize). The batch
// boundaries never depend on the thread count, so a body whose result depends only on its
// batch (or its index) gives the same result on 1 thread as on 16.
#include <functional>
#include <memory>
#include <span>
#include <utility>

#include "engine/jobs/job_handle.hpp"

namespace engine {

namespace jobs_detail {
struct SchedulerCore;
}

class JobSystem {
public:
    // threadCount <= 0 uses one thread per hardware thread.
    explicit JobSystem(int threadCount = 0);
    // Waits for every job that is still scheduled.
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // The thread count asked for. The pool never runs more workers than the machine offers
    // (hardware threads less the owner's), which changes speed but never a result.
    int ThreadCount() const;
    // Waits for every scheduled job, then runs later jobs on `threadCount` threads
    // (<= 0: one per hardware thread).
    void SetThreadCount(int threadCount);

    // Runs `job` once on a worker, after `dependency` has completed.
    JobHandle Schedule(std::function<void()> job, JobHandle dependency = {});
    JobHandle Schedule(std::function<void()> job, std::span<const JobHandle> dependencies);

    // Calls body(i) for every i in [0, count), in batches of batchSize indices (< 1 means 1).
    // The body is called from several threads at once, so it must be callable as const; the
    // loop over a batch is compiled here, around the body, so a small body inlines.
    template <class Body>
    JobHandle ScheduleParallelFor(int count, int batchSize, Body body, JobHandle dependency = {}) {
        return ScheduleParallelForBatch(
            count, batchSize,
            [body = std::move(body)](int begin, int end) {
                for (int i = begin; i < end; ++i) body(i);
            },
            std::move(dependency));
    }
    // Calls body(begin, end) once per batch; cheaper than the per-index form for tight loops.
    JobHandle ScheduleParallelForBatch(int count, int batchSize,
                                       std::function<void(int begin, int end)> body,
                                       JobHandle dependency = {});

    // Calls body(begin, end) once per batch, as above, and returns when every batch has run. It
    // allocates nothing (no job, no handle), so a frame can call it every frame; with one thread,
    // or a single batch, the batches run in order on the calling thread.
    template <class Body>
    void RunParallelForBatch(int count, int batchSize, const Body& body) {
        RunBatches(count, batchSize, [](const void* b, int begin, int end) { (*static_cast<const Body*>(b))(begin, end); },
                   &body);
    }

    // Threads that may run this system's work at once: the pool's workers and a thread that
    // joins them inside RunParallelForBatch. Per-thread scratch sized by it is indexed by
    // CurrentSlot().
    int SlotCount() const;
    // The calling thread's slot while it runs this system's batches, in [0, SlotCount()); 0 on a
    // thread outside the pool (which then runs alone: batches run inline there).
    int CurrentSlot() const;

    // A handle that completes when all the given handles have completed.
    JobHandle CombineDependencies(std::span<const JobHandle> handles);

    // Waits for every job scheduled so far, including jobs still waiting for dependencies.
    void CompleteAll();
    // Jobs scheduled and not yet finished.
    int PendingJobs() const;

private:
    using BatchFn = void (*)(const void* body, int begin, int end);
    void RunBatches(int count, int batchSize, BatchFn fn, const void* body);

    std::shared_ptr<jobs_detail::SchedulerCore> core_;
};

}  // namespace engine
