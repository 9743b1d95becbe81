#pragma once
// Handle to a job scheduled on a JobSystem. Handles are cheap to copy; every copy refers to the
// same job. A default handle, or one whose job was never scheduled, counts as completed, so
// holders that were cancelled before launching can be waited on and disposed like any other.
#include <memory>

namespace engine {

namespace jobs_detail {
struct JobState;
}

class JobHandle {
public:
    JobHandle() = default;

    // True once the job has run (or when there is no job).
    bool IsCompleted() const;
    // Waits until the job has run. Call it from the thread that owns the work, never from inside
    // another job: a job that needs another one takes it as a dependency instead. When the job
    // ended with an exception, the first Complete() rethrows it.
    void Complete();

private:
    friend class JobSystem;
    explicit JobHandle(std::shared_ptr<jobs_detail::JobState> state) : state_(std::move(state)) {}
    std::shared_ptr<jobs_detail::JobState> state_;
};

}  // namespace engine
