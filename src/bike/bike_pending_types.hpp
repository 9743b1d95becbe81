#pragma once
// Types the bike refers to that belong to modules not in the tree yet: the physics, audio and
// particle modules of the engine, and the skidmark component of the game. The bike holds them
// by pointer only. Fields of these types are not part of the scene format until the types
// exist; their records list them so that the layout is complete. The rider, crash and camera
// components are complete here, so that the bike's references to them can be reflected.
#include "bike/biker_animation_targets.hpp"
#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"

namespace engine {
class Rigidbody;
class CapsuleCollider;
class AudioSource;
class ParticleSystem;
}  // namespace engine

namespace rivlo {
class SkidmarkController;
}  // namespace rivlo
