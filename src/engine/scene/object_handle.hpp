#pragma once
// A weak reference to a scene object: Get() gives null once the object has been destroyed.
#include <memory>

namespace engine {

class SceneObject;

class ObjectHandle {
public:
    ObjectHandle() = default;
    explicit ObjectHandle(std::weak_ptr<SceneObject*> life) : life_(std::move(life)) {}
    SceneObject* Get() const {
        auto p = life_.lock();
        return p ? *p : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectHandle& o) const { return Get() == o.Get(); }

private:
    std::weak_ptr<SceneObject*> life_;
};

}  // namespace engine
