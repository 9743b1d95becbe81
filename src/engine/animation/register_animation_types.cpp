/*
 * Adds the Animator, ParticleSystem and Turntable components to the caller's type registry, with
 * one Register call per type.
 */
#include "engine/animation/register_animation_types.hpp"

#include "engine/animation/animator.hpp"
#include "engine/animation/particle_system.hpp"
#include "engine/animation/turntable.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

void RegisterAnimationTypes(TypeRegistry& registry) {
    registry.Register<Animator>();
    registry.Register<ParticleSystem>();
    registry.Register<Turntable>();
}

}  // namespace engine
