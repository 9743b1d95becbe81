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

struct RoutineSlotTable {
    struct Slot {
        std::uint32_t generation = 0;  // advances each time the slot's routine ends
        bool running = false;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;

    const Slot* Find(std::uint32_t slot, std::uint32_t generation) const {
        if (slot >= slots.size() || slots[slot].generation != generation) return nullptr;
        return &slots[slot];
    }
    std::uint32_t Acquire() {
        if (freeSlots.empty()) {
            slots.emplace_back();
            // Released slots always fit, so ending a routine never allocates; growing with the
            // slots' own capacity keeps a rising number of routines from reallocating each time.
            freeSlots.reserve(slots.capacity());
            freeSlots.push_back(static_cast<std::uint32_t>(slots.size() - 1));
        }
        const std::uint32_t slot = freeSlots.back();
        freeSlots.pop_back();
        slots[slot].running = true;
        return slot;
    }
    void Release(std::uint32_t slot) {
        slots[slot].running = false;
        ++slots[slot].generation;
        freeSlots.push_back(slot);
    }
};

bool RoutineHandle::IsRunning() const {
    auto table = slots_.lock();
    if (!table) return false;
    const RoutineSlotTable::Slot* s = table->Find(slot_, generation_);
    return s != nullptr && s->running;
}

void RoutineHandle::Stop() {
    auto table = slots_.lock();
    if (!table) return;
    // Only this routine: a slot reused by a later one has moved on to another generation.
    if (table->Find(slot_, generation_) != nullptr) table->slots[slot_].running = false;
}

void RoutineHandle::Restart() const {
    throw NotSupportedError("a routine cannot be restarted from its beginning");
}

RoutineScheduler::RoutineScheduler()
    : slots_(std::make_shared<RoutineSlotTable>()), framePool_(new RoutineFramePool) {}

RoutineScheduler::~RoutineScheduler() {
    for (std::size_t i = 0; i < entries_.size(); ++i) Finish(entries_[i]);
    // Frames of routines created but never started may still come back later.
    framePool_->Release();
}

bool RoutineScheduler::Alive(const Entry& e) const { return slots_->slots[e.slot].running; }

void RoutineScheduler::Stop(Entry& e) { slots_->slots[e.slot].running = false; }

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner) {
    if (!routine.valid()) return {};
    const std::uint32_t slot = slots_->Acquire();
    Entry e{routine.release(), owner, slot};
    e.handle.promise().scheduler = this;
    RoutineHandle handle(slots_, slot, slots_->slots[slot].generation);
    entries_.push_back(e);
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
    if (!e.handle) return;
    Routine::Handle h = e.handle;
    e.handle = {};
    slots_->Release(e.slot);
    // Last: destroying the frame runs destructors of its locals, which may start routines.
    h.destroy();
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
        if (!Alive(e)) {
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
        if (e.handle && e.owner == owner) Stop(e);
    if (resuming_ == 0) Compact();
}

void RoutineScheduler::StopAll() {
    for (auto& e : entries_)
        if (e.handle) Stop(e);
    if (resuming_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    // Index, not reference: finishing a frame may start routines and grow the vector.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle && !Alive(entries_[i])) Finish(entries_[i]);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());
}

std::size_t RoutineScheduler::running() const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += (e.handle && Alive(e)) ? 1 : 0;
    return n;
}

}  // namespace engine
