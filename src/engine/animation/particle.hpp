#pragma once
// One live particle of a ParticleSystem, as a renderer reads it. Position and velocity are in
// world space or in the system's local space, as its simulationSpace says.
#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"

namespace engine {

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float size = 1;
    Color color = Color::White();
    float age = 0;       // seconds since emission
    float lifetime = 1;  // seconds it lives in all
};

}  // namespace engine
