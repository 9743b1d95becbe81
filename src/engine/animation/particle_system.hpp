#pragma once
// A particle effect. While it plays it emits particles at rateOverTime per second and
// rateOverDistance per metre its object travels, from its position into a cone of shapeAngle
// degrees around its forward axis, with the start values below; each particle moves with its
// velocity (plus gravity scaled by gravityModifier) until its lifetime is over. Stop ends the
// emission and lets live particles finish, or clears them at once. A non-looping effect stops
// emitting after `duration` seconds. Particles are simulated once per frame, after the
// components' frame steps, from the world's random source, so runs repeat exactly; the
// particle store is sized to maxParticles once and reused.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/animation/particle.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

enum class ParticleSimulationSpace { Local, World };
std::span<const EnumEntry> EnumEntries(ParticleSimulationSpace*);

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Component {
public:
    static constexpr const char* kTypeName = "ParticleSystem";
    static constexpr const char* kDescription = "Emits particles (tyre smoke, dust) while playing.";

    bool playOnAwake = true;  // plays whenever the component becomes active and enabled
    bool looping = true;
    float duration = 5;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::White();
    float gravityModifier = 0;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::World;
    int maxParticles = 1000;
    float rateOverTime = 10;
    float rateOverDistance = 0;
    float shapeAngle = 25;  // half-angle of the emission cone, degrees
    float shapeRadius = 0;  // particles start within this distance of the emitter

    // Starts emitting, from the beginning of the duration; nothing when already emitting.
    void Play();
    void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear() { count_ = 0; }
    // Emits `count` particles at once, playing or not.
    void Emit(int count);

    // From Play until Stop, or until a non-looping effect has emitted and its particles died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Not playing and no particle left.
    bool isStopped() const { return !playing_ && count_ == 0; }
    int particleCount() const { return count_; }
    std::span<const Particle> particles() const {
        return {particles_.data(), static_cast<std::size_t>(count_)};
    }
    // Seconds into the current run.
    float playbackTime() const { return time_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnAfterFrame() override;

    static void Reflect(Reflector<ParticleSystem>& r) {
        r.Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("looping", &ParticleSystem::looping)
            .Field("duration", &ParticleSystem::duration)
            .Field("startLifetime", &ParticleSystem::startLifetime)
            .Field("startSpeed", &ParticleSystem::startSpeed)
            .Field("startSize", &ParticleSystem::startSize)
            .Field("startColor", &ParticleSystem::startColor)
            .Field("gravityModifier", &ParticleSystem::gravityModifier)
            .Field("simulationSpace", &ParticleSystem::simulationSpace)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("rateOverTime", &ParticleSystem::rateOverTime)
            .Field("rateOverDistance", &ParticleSystem::rateOverDistance)
            .Field("shapeAngle", &ParticleSystem::shapeAngle)
            .Field("shapeRadius", &ParticleSystem::shapeRadius)
            .State("isPlaying", &ParticleSystem::playing_)
            .State("isEmitting", &ParticleSystem::emitting_)
            .State("particleCount", &ParticleSystem::count_)
            .Operation("Play", &ParticleSystem::Play)
            .Operation("Stop", &ParticleSystem::StopEmitting)
            .Operation("Clear", &ParticleSystem::Clear);
    }

private:
    void StopEmitting() { Stop(); }
    void EnsureCapacity();
    // A new particle emitted `age` seconds ago at world position `origin`.
    void Spawn(Vector3 origin, float age);
    void Advance(float dt);

    std::vector<Particle> particles_;  // the first count_ are alive
    int count_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0;
    float timeCarry_ = 0;      // fractional particles owed by rateOverTime
    float distanceCarry_ = 0;  // fractional particles owed by rateOverDistance
    Vector3 lastPosition_;
};

}  // namespace engine
