#pragma once
// Bookkeeping shared between a JobHandle and the JobSystem that runs the job. Internal to the
// jobs module: nothing outside src/engine/jobs includes it.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine::jobs_detail {

struct SchedulerCore;

struct JobState {
    std::function<void()> work;
    std::shared_ptr<SchedulerCore> core;

    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<bool> done{false};
    // Jobs waiting for this one; guarded by `mutex`, handed over when the job finishes.
    std::vector<std::shared_ptr<JobState>> dependents;
    // Unfinished dependencies plus one while the job is being scheduled.
    std::atomic<int> pendingDependencies{0};
    std::exception_ptr error;
};

}  // namespace engine::jobs_detail
