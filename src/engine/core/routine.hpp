#pragma once
// Resumable routines on C++20 coroutines. A routine is a function returning `Routine` that
// co_awaits WaitFrame{}, WaitSeconds{s} or WaitUntil{predicate}. Started on a component, it runs
// synchronously up to its first wait; the world resumes it in the routine phase of later frames.
//
//   Routine Blink() { for (;;) { light->on = !light->on; co_await WaitSeconds{0.5f}; } }
//   StartRoutine(Blink());
//
// Routines that are member functions of a component take their frames from the world's frame
// pool, and a started routine is tracked in a slot of the scheduler's slot table, so that
// starting and finishing one allocates nothing once the world has warmed up. Free functions and
// lambdas get their frames from the heap. Main thread only, like the world that runs them.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/routine_frame_pool.hpp"

namespace engine {

// The one error the engine raises on purpose: restarting a routine from its beginning.
class NotSupportedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct WaitFrame {};
struct WaitSeconds {
    float seconds = 0;  // of game time
};
struct WaitUntil {
    std::function<bool()> condition;  // checked once per frame in the routine phase
};

class RoutineScheduler;
// Per started routine a generation and a running flag, shared with the handles (routine.cpp).
struct RoutineSlotTable;

class Routine {
public:
    enum class WaitKind { None, Frame, Seconds, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        std::int64_t waitFrame = 0;
        std::int64_t resumeAtMicros = 0;
        std::function<bool()> until;
        RoutineScheduler* scheduler = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitFrame);
        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitUntil w);

        // Member routines of an object that names a frame pool take their frame from it.
        // Always inlined: g++ would otherwise pair this placement form with the sized delete
        // below at the call site and report them as mismatched; inlined, it sees the pool.
        template <RoutineFrameSource Self, typename... Args>
        [[gnu::always_inline]] static void* operator new(std::size_t bytes, Self& self, Args&...) {
            return self.routineFrames().Allocate(bytes);
        }
        static void* operator new(std::size_t bytes) { return RoutineFramePool::AllocateUnpooled(bytes); }
        static void operator delete(void* frame, std::size_t) noexcept { RoutineFramePool::Free(frame); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// A started routine, as seen by the code that started it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    void Stop();
    // Routines cannot go back to their beginning: always throws NotSupportedError.
    [[noreturn]] void Restart() const;

private:
    friend class RoutineScheduler;
    RoutineHandle(std::weak_ptr<RoutineSlotTable> slots, std::uint32_t slot, std::uint32_t generation)
        : slots_(std::move(slots)), slot_(slot), generation_(generation) {}
    // The slot stays valid as long as the table lives; the generation tells whether it still
    // holds this routine or a later one.
    std::weak_ptr<RoutineSlotTable> slots_;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// Owns the running routines of one world.
class RoutineScheduler {
public:
    RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait. `owner` is any tag used to stop routines together.
    RoutineHandle Start(Routine routine, const void* owner);
    // Resumes every routine whose wait is over. Time is the frame's game time.
    void ResumeReady(std::int64_t frame, std::int64_t timeMicros);
    void StopOwner(const void* owner);
    void StopAll();
    std::size_t running() const;

    // Where member routines of this world's components take their frames from.
    RoutineFramePool& framePool() const { return *framePool_; }

    // Current clock, read by waits when they begin.
    std::int64_t frame() const { return frame_; }
    std::int64_t timeMicros() const { return timeMicros_; }
    void SetClock(std::int64_t frame, std::int64_t timeMicros) {
        frame_ = frame;
        timeMicros_ = timeMicros;
    }

private:
    struct Entry {
        Routine::Handle handle;
        const void* owner;
        std::uint32_t slot;
    };
    void Step(std::size_t index);
    void Finish(Entry& e);
    void Compact();
    bool Alive(const Entry& e) const;
    void Stop(Entry& e);

    std::vector<Entry> entries_;
    std::shared_ptr<RoutineSlotTable> slots_;
    RoutineFramePool* framePool_;  // released, not deleted: frames may outlive the scheduler
    std::int64_t frame_ = 0;
    std::int64_t timeMicros_ = 0;
    int resuming_ = 0;
};

}  // namespace engine
