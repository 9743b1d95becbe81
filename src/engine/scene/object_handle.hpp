#pragma once
// A weak reference to a scene object: Get() gives null once the object has been destroyed.
// A handle is the object's slot in the table of its world (or template) and the slot's
// generation at the time; checking it reads one slot, so handles are cheap to keep and to
// resolve every frame, from any thread while the world's structure does not change. A handle
// may be resolved as long as the world that made it exists.
#include "engine/core/slot_table.hpp"

namespace engine {

class SceneObject;
using ObjectSlots = SlotTable<SceneObject>;

class ObjectHandle {
public:
    ObjectHandle() = default;
    ObjectHandle(const ObjectSlots* slots, ObjectSlots::Id id) : slots_(slots), id_(id) {}
    SceneObject* Get() const { return slots_ != nullptr ? slots_->Resolve(id_) : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectHandle& o) const { return Get() == o.Get(); }

private:
    const ObjectSlots* slots_ = nullptr;
    ObjectSlots::Id id_;
};

}  // namespace engine
