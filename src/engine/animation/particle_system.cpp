/*
 * Simulates a pool of particles in which the first count_ entries are live. Once per frame
 * OnAfterFrame moves and ages the live ones, then emits new ones by elapsed time and by distance
 * travelled, each with the age it has reached by the end of the frame. Play and Stop switch this
 * emission, while Emit spawns at once whether or not it is on. lastPosition_ carries the emitter's
 * position from one frame to the next.
 */
#include "engine/animation/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

namespace {
constexpr EnumEntry kSpaces[] = {
    {static_cast<int>(ParticleSimulationSpace::Local), "Local"},
    {static_cast<int>(ParticleSimulationSpace::World), "World"},
};
constexpr Vector3 kGravity{0, -9.81f, 0};

// Whole particles owed for `amount` more, keeping the fraction for later. The small slack
// keeps rounding from losing a particle (ten frames of 0.1 s at 10 per second make 10).
int TakeWhole(float amount, float& carry) {
    // A rate of 25 per second over 0.1 s owes 2.5: 2 are returned and 0.5 is carried, so the next
    // such frame returns 3.
    const float total = std::max(0.0f, amount) + carry;
    const float whole = std::floor(total + 1e-4f);
    // The slack can round up past the total, which would leave a negative carry without the clamp.
    carry = std::max(0.0f, total - whole);
    return static_cast<int>(whole);
}
}  // namespace

std::span<const EnumEntry> EnumEntries(ParticleSimulationSpace*) {
    return kSpaces;
}

void ParticleSystem::EnsureCapacity() {
    // A negative maxParticles counts as zero. Lowering it drops the particles past the new end,
    // and count_ is cut to match so that no live index lies outside the pool.
    const std::size_t n = static_cast<std::size_t>(std::max(0, maxParticles));
    if (particles_.size() != n) particles_.resize(n);
    count_ = std::min(count_, static_cast<int>(n));
}

void ParticleSystem::OnCreate() {
    EnsureCapacity();
    lastPosition_ = transform().position();
}

void ParticleSystem::OnEnable() {
    lastPosition_ = transform().position();
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop(ParticleStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::Play() {
    EnsureCapacity();
    // A repeated call does not restart the clock or lose the carried fractions.
    if (emitting_) return;
    emitting_ = true;
    playing_ = true;
    time_ = 0;
    timeCarry_ = 0;
    distanceCarry_ = 0;
    // Movement made before this run is not to count as distance travelled.
    lastPosition_ = transform().position();
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
    emitting_ = false;
    playing_ = false;
    // Without the clear, live particles remain and OnAfterFrame goes on moving them, as that
    // depends on count_ alone.
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) count_ = 0;
}

void ParticleSystem::Emit(int count) {
    EnsureCapacity();
    const Vector3 origin = transform().position();
    for (int i = 0; i < count; ++i) Spawn(origin, 0);
}

// Adds one particle emitted `age` seconds ago; when the pool is full the request is dropped.
void ParticleSystem::Spawn(Vector3 origin, float age) {
    if (count_ >= static_cast<int>(particles_.size())) return;
    Random& rng = random();
    // A direction in the cone around +z, uniform over the cap of the unit sphere.
    const float cosAngle = std::cos(mathf::Clamp(shapeAngle, 0.0f, 180.0f) * mathf::kDeg2Rad);
    // The area of a band on a sphere depends only on its height, so an even z gives even
    // directions. An angle of 90 degrees lets z run from 0 to 1, a half sphere.
    const float z = rng.Range(cosAngle, 1.0f);
    const float phi = rng.Range(0.0f, 2 * mathf::kPi);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const Vector3 dir{r * std::cos(phi), r * std::sin(phi), z};
    Vector3 offset;
    if (shapeRadius > 0) {
        // Points are drawn in a cube until one falls inside the unit ball. About 52% do, so all 16
        // tries fail roughly once in 140000 spawns.
        for (int tries = 0; tries < 16; ++tries) {
            Vector3 p{rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)};
            if (p.x * p.x + p.y * p.y + p.z * p.z <= 1) {
                offset = p * shapeRadius;
                break;
            }
        }
    }

    const float lifetime = startLifetime;
    if (!(age < lifetime)) return;  // would already be dead (also rejects NaN)
    Particle& p = particles_[count_++];
    Vector3 gravity = kGravity * gravityModifier;
    if (simulationSpace == ParticleSimulationSpace::World) {
        const Quaternion rot = transform().rotation();
        p.position = origin + rot * offset;
        p.velocity = rot * dir * startSpeed;
    } else {
        // Local positions are relative to the transform, so origin plays no part, and gravity is
        // turned from world axes into local ones.
        p.position = offset;
        p.velocity = dir * startSpeed;
        gravity = transform().InverseTransformDirection(gravity);
    }
    // Emitted earlier within the frame: catch up on the time it has lived.
    p.position += p.velocity * age + gravity * (0.5f * age * age);
    // Updated after the position, whose formula needs the velocity at birth.
    p.velocity += gravity * age;
    p.size = startSize;
    p.color = startColor;
    p.age = age;
    p.lifetime = lifetime;
}

void ParticleSystem::Advance(float dt) {
    Vector3 gravity = kGravity * gravityModifier;
    if (simulationSpace == ParticleSimulationSpace::Local)
        gravity = transform().InverseTransformDirection(gravity);
    for (int i = 0; i < count_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap and has not been advanced yet, so i stays put
            // to handle it next. This changes the order of the pool.
            p = particles_[--count_];
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

void ParticleSystem::OnAfterFrame() {
    const float dt = time().deltaTime();
    const Vector3 position = transform().position();
    // Runs before emission, because Spawn already moves new particles by their age and they would
    // otherwise advance twice.
    if (dt > 0 && count_ > 0) Advance(dt);
    if (emitting_ && dt > 0) {
        EnsureCapacity();
        // The part of this frame that still lies inside the duration.
        const float emitDt = looping ? dt : std::clamp(duration - time_, 0.0f, dt);
        const int byTime = TakeWhole(rateOverTime * emitDt, timeCarry_);
        for (int k = 0; k < byTime; ++k) {
            // Births are spread evenly over the emitting time: two particles in a full 0.1 s frame
            // are born at 0.05 and 0.1, with ages 0.05 and 0.
            const float at = emitDt * static_cast<float>(k + 1) / static_cast<float>(byTime);
            Spawn(Lerp(lastPosition_, position, at / dt), dt - at);
        }
        const float travelled = (position - lastPosition_).Length();
        const int byDistance = TakeWhole(rateOverDistance * travelled, distanceCarry_);
        for (int k = 0; k < byDistance; ++k) {
            // Assumes a steady speed within the frame, so a particle born halfway along the path
            // is half a frame old.
            const float s = static_cast<float>(k + 1) / static_cast<float>(byDistance);
            Spawn(Lerp(lastPosition_, position, s), dt * (1 - s));
        }
        time_ += dt;
        if (!looping && time_ >= duration) {
            emitting_ = false;
        } else if (looping && duration > 0 && time_ >= duration) {
            // Keeps the overshoot: with a duration of 2, a time of 2.05 becomes 0.05.
            time_ = std::fmod(time_, duration);
        }
    }
    // A finished non-looping run stops playing once its last particle has gone.
    if (playing_ && !emitting_ && count_ == 0) playing_ = false;
    // Stored even when nothing is emitted or dt is 0, so that movement in such frames does not
    // release a burst later.
    lastPosition_ = position;
}

}  // namespace engine
