#pragma once
// Watches a Transform* reference so that a target whose object has been destroyed reads as none
// instead of dangling. The watch takes hold of the object's life handle the first time it sees
// a pointer (while the object is alive) and from then on only asks the handle.
#include "engine/scene/object_handle.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

class TargetWatch {
public:
    // The referenced transform, or null; a reference to a destroyed object is cleared.
    Transform* Resolve(Transform*& reference) {
        if (reference != seen_) {
            seen_ = reference;
            handle_ = reference ? reference->sceneObject().handle() : ObjectHandle();
        }
        if (reference && !handle_.Get()) {
            reference = nullptr;
            seen_ = nullptr;
        }
        return reference;
    }

private:
    const Transform* seen_ = nullptr;
    ObjectHandle handle_;
};

}  // namespace engine
