#pragma once
// Base of every behaviour. The world calls the virtual steps at fixed points of its frame:
//   OnCreate      once, when the object is first active (inside Instantiate or the load)
//   OnEnable      each time the component becomes active and enabled
//   OnStart       once, before the component's first fixed or frame step
//   OnFixedStep   every fixed step (physics rate), before the physics step
//   OnFrame       every frame
//   OnAfterFrame  every frame, after all OnFrame calls, routines and pose constraints
//   OnCollision   first contact of a collision of the object's rigid body (after the step)
//   OnDisable     each time it stops being active and enabled
//   OnDestroy     once, when it is destroyed (only if it was created)
#include <cstdint>
#include <vector>

#include "engine/core/routine.hpp"

namespace engine {

class SceneObject;
class Transform;
class World;
class Log;
class Time;
class Input;
class Random;
struct TypeInfo;
struct Collision;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& sceneObject() const { return *object_; }
    Transform& transform() const { return *transform_; }
    World& world() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an active object, and created: its steps run.
    bool isActiveAndEnabled() const { return live_; }
    // OnStart has run.
    bool started() const { return started_; }

    template <typename T>
    T* GetComponent() const;

    // Starts a routine owned by this component; it ends when the object is deactivated or
    // destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();
    // The world's pool the frames of this component's member routines come from.
    RoutineFramePool& routineFrames() const;

    Log& log() const;
    Time& time() const;
    Input& input() const;
    Random& random() const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnCollision(const Collision&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    Transform* transform_ = nullptr;  // the object's, which it keeps for life: one load per use
    const TypeInfo* type_ = nullptr;
    std::uint64_t order_ = 0;  // creation sequence, breaks ties within an execution order
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;
    bool queuedForStart_ = false;
    bool destroyed_ = false;
};

}  // namespace engine
