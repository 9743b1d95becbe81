#include "engine/jobs/job_system.hpp"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/jobs/job_state.hpp"

namespace engine {

namespace jobs_detail {

// The worker pool. Jobs are enqueued (not spawned) into a task arena without slots reserved
// for the calling thread, so they make progress even when nobody waits on them: holders poll
// IsCompleted() frame after frame.
struct SchedulerCore {
    tbb::task_arena arena;
    int threadCount = 1;

    std::mutex mutex;
    std::condition_variable idle;
    int pending = 0;  // guarded by `mutex`
};

}  // namespace jobs_detail

namespace {

using jobs_detail::JobState;
using jobs_detail::SchedulerCore;

int ResolveThreadCount(int requested) {
    if (requested > 0) return requested;
    int hw = tbb::info::default_concurrency();
    return hw > 0 ? hw : 1;
}

// Worker threads the arena asks for. TBB keeps one hardware thread for the thread that created
// the pool (it blocks in Complete() here) and warns about larger requests; asking for more than
// it grants would change nothing but the noise.
int ArenaConcurrency(int threadCount) {
    int limit = tbb::info::default_concurrency() - 1;
    if (limit < 1) limit = 1;
    return threadCount < limit ? threadCount : limit;
}

void Enqueue(const std::shared_ptr<JobState>& state);

void Finish(const std::shared_ptr<JobState>& state) {
    // The done flag and the pool's pending count change in one step, so whoever sees the job
    // completed also sees it gone from PendingJobs(), and CompleteAll() never returns while a
    // handle still reads as running. Dependents were counted when they were scheduled, so the
    // pool never looks idle between a job and the jobs it releases.
    std::shared_ptr<SchedulerCore> core = std::move(state->core);
    std::vector<std::shared_ptr<JobState>> dependents;
    {
        std::lock_guard coreLock(core->mutex);
        {
            std::lock_guard lock(state->mutex);
            state->done.store(true, std::memory_order_release);
            dependents.swap(state->dependents);
        }
        --core->pending;
    }
    state->finished.notify_all();
    core->idle.notify_all();
    for (auto& d : dependents)
        if (d->pendingDependencies.fetch_sub(1, std::memory_order_acq_rel) == 1) Enqueue(d);
}

void Run(const std::shared_ptr<JobState>& state) {
    try {
        if (state->work) state->work();
    } catch (...) {
        state->error = std::current_exception();
    }
    // Release the captures on the worker, before anyone is told the job is done.
    state->work = nullptr;
    Finish(state);
}

void Enqueue(const std::shared_ptr<JobState>& state) {
    state->core->arena.enqueue([state] { Run(state); });
}

}  // namespace

// ---- JobHandle ------------------------------------------------------------------------------

bool JobHandle::IsCompleted() const {
    return !state_ || state_->done.load(std::memory_order_acquire);
}

void JobHandle::Complete() {
    if (!state_) return;
    std::exception_ptr error;
    {
        std::unique_lock lock(state_->mutex);
        state_->finished.wait(lock, [&] { return state_->done.load(std::memory_order_acquire); });
        error = std::exchange(state_->error, nullptr);
    }
    if (error) std::rethrow_exception(error);
}

// ---- JobSystem ------------------------------------------------------------------------------

JobSystem::JobSystem(int threadCount) : core_(std::make_shared<SchedulerCore>()) {
    core_->threadCount = ResolveThreadCount(threadCount);
    core_->arena.initialize(ArenaConcurrency(core_->threadCount), 0);
}

JobSystem::~JobSystem() {
    CompleteAll();
    // Let go of the workers here, on the owner's thread, rather than on whichever worker drops
    // the last reference to the core.
    core_->arena.terminate();
}

int JobSystem::ThreadCount() const { return core_->threadCount; }

void JobSystem::SetThreadCount(int threadCount) {
    CompleteAll();
    int n = ResolveThreadCount(threadCount);
    if (n == core_->threadCount) return;
    core_->arena.terminate();
    core_->threadCount = n;
    core_->arena.initialize(ArenaConcurrency(n), 0);
}

JobHandle JobSystem::Schedule(std::function<void()> job, JobHandle dependency) {
    return Schedule(std::move(job), std::span<const JobHandle>(&dependency, 1));
}

JobHandle JobSystem::Schedule(std::function<void()> job, std::span<const JobHandle> dependencies) {
    auto state = std::make_shared<JobState>();
    state->work = std::move(job);
    state->core = core_;
    {
        std::lock_guard lock(core_->mutex);
        ++core_->pending;
    }
    // The extra count keeps the job from starting while its dependencies are being registered.
    state->pendingDependencies.store(1 + static_cast<int>(dependencies.size()), std::memory_order_relaxed);
    int alreadyDone = 0;
    for (const JobHandle& dep : dependencies) {
        const auto& ds = dep.state_;
        if (!ds) {
            ++alreadyDone;
            continue;
        }
        std::lock_guard lock(ds->mutex);
        if (ds->done.load(std::memory_order_acquire))
            ++alreadyDone;
        else
            ds->dependents.push_back(state);
    }
    if (state->pendingDependencies.fetch_sub(1 + alreadyDone, std::memory_order_acq_rel) == 1 + alreadyDone)
        Enqueue(state);
    return JobHandle(std::move(state));
}

JobHandle JobSystem::ScheduleParallelForBatch(int count, int batchSize,
                                              std::function<void(int, int)> body,
                                              JobHandle dependency) {
    if (batchSize < 1) batchSize = 1;
    if (count < 0) count = 0;
    // Runs inside the arena (the job itself was enqueued there), so the nested parallel loop uses
    // this system's threads only.
    auto work = [count, batchSize, body = std::move(body)] {
        const int batches = (count + batchSize - 1) / batchSize;
        if (batches == 0) return;
        if (batches == 1) {
            body(0, count);
            return;
        }
        tbb::parallel_for(
            tbb::blocked_range<int>(0, batches, 1),
            [&](const tbb::blocked_range<int>& r) {
                for (int b = r.begin(); b < r.end(); ++b) {
                    int begin = b * batchSize;
                    int end = count - begin < batchSize ? count : begin + batchSize;
                    body(begin, end);
                }
            },
            tbb::simple_partitioner());
    };
    return Schedule(std::move(work), std::move(dependency));
}

void JobSystem::RunBatches(int count, int batchSize, BatchFn fn, const void* body) {
    if (batchSize < 1) batchSize = 1;
    if (count <= 0) return;
    const int batches = (count + batchSize - 1) / batchSize;
    if (batches == 1 || core_->threadCount == 1) {
        for (int begin = 0; begin < count; begin += batchSize) fn(body, begin, std::min(count, begin + batchSize));
        return;
    }
    core_->arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<int>(0, batches, 1),
            [&](const tbb::blocked_range<int>& r) {
                for (int b = r.begin(); b < r.end(); ++b) {
                    const int begin = b * batchSize;
                    fn(body, begin, std::min(count, begin + batchSize));
                }
            },
            tbb::simple_partitioner());
    });
}

int JobSystem::SlotCount() const { return std::max(1, core_->arena.max_concurrency()); }

int JobSystem::CurrentSlot() const {
    const int slot = tbb::this_task_arena::current_thread_index();
    return slot >= 0 && slot < SlotCount() ? slot : 0;
}

JobHandle JobSystem::CombineDependencies(std::span<const JobHandle> handles) {
    return Schedule(std::function<void()>(), handles);
}

void JobSystem::CompleteAll() {
    std::unique_lock lock(core_->mutex);
    core_->idle.wait(lock, [&] { return core_->pending == 0; });
}

int JobSystem::PendingJobs() const {
    std::lock_guard lock(core_->mutex);
    return core_->pending;
}

}  // namespace engine
