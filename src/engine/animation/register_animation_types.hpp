#pragma once
namespace engine {

class TypeRegistry;

// Animator and ParticleSystem.
void RegisterAnimationTypes(TypeRegistry& registry);

}  // namespace engine
