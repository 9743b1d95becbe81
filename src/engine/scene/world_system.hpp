#pragma once
// An engine service that takes part in the world's frame (physics, audio, readbacks, the IK
// solver, the camera brain). Systems are created on first use through World::system<T>() and
// live as long as the world; each phase calls them in creation order.
namespace engine {

class World;

class WorldSystem {
public:
    explicit WorldSystem(World& world) : world_(world) {}
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;
    virtual ~WorldSystem() = default;

    World& world() const { return world_; }

    // After input delivery and a pending scene swap, before the start phase.
    virtual void OnFrameBegin() {}
    // After the components' fixed steps: advance the simulation by `dt` seconds.
    virtual void OnSimulate(float /*dt*/) {}
    // After every system simulated a fixed step: report contacts and the like.
    virtual void OnAfterSimulate() {}
    // Around components' steps that run on several threads at once (see isolated_steps.hpp):
    // whatever those steps may query must be safe from any thread until the end.
    virtual void OnBeginParallelSteps() {}
    virtual void OnEndParallelSteps() {}
    // After frame steps and routines, before the after-frame steps (pose constraints).
    virtual void OnPoseConstraints() {}
    // After the after-frame steps (the camera brain places the view here).
    virtual void OnCameraUpdate() {}
    // Last thing in the frame, after deferred destruction and scene-load completion.
    virtual void OnFrameEnd() {}
    // Before the objects of the current scene are destroyed by a scene load.
    virtual void OnSceneUnload() {}

private:
    World& world_;
};

}  // namespace engine
