#pragma once
// Seedable random source, one per world. The generator (xoshiro128**) and the range mappings
// are our own, so sequences are identical on every platform and standard library.
#include <cstdint>

#include "engine/core/vector.hpp"

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform float in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform integer in [min, max): the upper bound is excluded; max <= min gives min.
    int Range(int min, int max);
    // Uniform point in the ball of radius 1 (surface included), by rejection from the cube.
    Vector3 InsideUnitSphere();

private:
    std::uint32_t s_[4] = {};
};

}  // namespace engine
