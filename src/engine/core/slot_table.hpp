#pragma once
// Stable small ids for objects whose memory may go away: each object takes a slot (an index
// and the slot's generation); releasing the slot bumps its generation, so every id taken
// before answers null from then on, and the slot is reused by a later object. Checking an id
// costs an index and a compare: no reference counts, no atomics.
//
// Taking and releasing slots changes the table: do it on one thread, never while another thread
// resolves ids. Resolving only reads, so any number of threads may do it at once.
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

template <typename T>
class SlotTable {
public:
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;  // 0 never resolves: the id of nothing
    };

    Id Acquire(T* object) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({nullptr, 1});
        }
        slots_[index].object = object;
        ++live_;
        return {index, slots_[index].generation};
    }

    // Ends `id`: it and every copy of it resolve to null from now on. Releasing an id that
    // is no longer current does nothing.
    void Release(Id id) {
        if (Resolve(id) == nullptr) return;
        Slot& s = slots_[id.index];
        s.object = nullptr;
        --live_;
        // A slot whose generation would wrap is retired, so that no old id can ever match again.
        if (s.generation == std::numeric_limits<std::uint32_t>::max()) return;
        ++s.generation;
        free_.push_back(id.index);
    }

    T* Resolve(Id id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }

    std::size_t liveCount() const { return live_; }
    std::size_t slotCount() const { return slots_.size(); }

private:
    struct Slot {
        T* object;
        std::uint32_t generation;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace engine
