#include "engine/core/routine.hpp"

#include <algorithm>

#include "engine/core/time.hpp"

namespace engine {

std::suspend_always Routine::promise_type::await_transform(WaitFrame) {
    wait = WaitKind::Frame;
    waitFrame = scheduler ? scheduler->frame() : 0;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = WaitKind::Seconds;
    waitFrame = scheduler ? scheduler->frame() : 0;
    resumeAtMicros = (scheduler ? scheduler->timeMicros() : 0) + Time::ToMicros(w.seconds);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    waitFrame = scheduler ? scheduler->frame() : 0;
    until = std::move(w.condition);
    return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool RoutineHandle::IsRunning() const {
    auto a = alive_.lock();
    return a && *a;
}

void RoutineHandle::Stop() {
    if (auto a = alive_.lock()) *a = false;
}

void RoutineHandle::Restart() const {
    throw NotSupportedError("a routine cannot be restarted from its beginning");
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner) {
    if (!routine.valid()) return {};
    Entry e{routine.release(), owner, std::make_shared<bool>(true)};
    e.handle.promise().scheduler = this;
    RoutineHandle handle(e.alive);
    entries_.push_back(std::move(e));
    Step(entries_.size() - 1);
    if (resuming_ == 0) Compact();
    return handle;
}

void RoutineScheduler::Step(std::size_t index) {
    Routine::Handle h = entries_[index].handle;
    auto& p = h.promise();
    p.wait = Routine::WaitKind::None;
    // While a routine runs nothing is destroyed under it, even if it stops itself.
    ++resuming_;
    h.resume();
    --resuming_;
    Entry& e = entries_[index];  // the vector may have grown while it ran
    if (p.error) {
        auto err = p.error;
        Finish(e);
        std::rethrow_exception(err);
    }
    if (e.handle.done()) Finish(e);
}

void RoutineScheduler::Finish(Entry& e) {
    if (e.alive) *e.alive = false;
    if (e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void RoutineScheduler::ResumeReady(std::int64_t frame, std::int64_t timeMicros) {
    SetClock(frame, timeMicros);
    ++resuming_;
    // Routines started during this loop were already run to their first wait and are only
    // looked at from the next frame on.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.handle) continue;
        if (!*e.alive) {
            Finish(e);
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::WaitKind::None: ready = true; break;
            case Routine::WaitKind::Frame: ready = frame > p.waitFrame; break;
            case Routine::WaitKind::Seconds: ready = frame > p.waitFrame && timeMicros >= p.resumeAtMicros; break;
            case Routine::WaitKind::Until: ready = frame > p.waitFrame && (!p.until || p.until()); break;
        }
        // Step may start routines and grow the vector; index again afterwards.
        if (ready) Step(i);
    }
    --resuming_;
    Compact();
}

void RoutineScheduler::StopOwner(const void* owner) {
    for (auto& e : entries_)
        if (e.handle && e.owner == owner) *e.alive = false;
    if (resuming_ == 0) {
        for (auto& e : entries_)
            if (e.handle && !*e.alive) Finish(e);
        Compact();
    }
}

void RoutineScheduler::StopAll() {
    for (auto& e : entries_)
        if (e.handle) *e.alive = false;
    if (resuming_ == 0) {
        for (auto& e : entries_) Finish(e);
        Compact();
    }
}

void RoutineScheduler::Compact() {
    for (auto& e : entries_)
        if (e.handle && !*e.alive) Finish(e);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());
}

std::size_t RoutineScheduler::running() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += (e.handle && *e.alive) ? 1 : 0;
    return n;
}

}  // namespace engine
