#pragma once
// Small value types shared by bodies, colliders and queries.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/scene/field_type.hpp"

namespace engine {

// How AddForce and AddTorque interpret their vector.
enum class ForceMode {
    Force,           // newtons (N·m for torque), applied over the step, divided by the mass
    Acceleration,    // m/s² (rad/s²), applied over the step, independent of the mass
    Impulse,         // N·s, applied once at the step, divided by the mass
    VelocityChange,  // m/s (rad/s), applied once at the step, independent of the mass
};
std::span<const EnumEntry> EnumEntries(ForceMode*);

// Axes a body may not move along or turn about, in world axes. Combine with |.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
std::span<const EnumEntry> EnumEntries(RigidbodyConstraints*);

// Kept for scene data; the engine always shows the pose of the last step.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
std::span<const EnumEntry> EnumEntries(RigidbodyInterpolation*);

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) &
                                             static_cast<std::uint32_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) != 0;
}

// Triangle geometry for mesh colliders: positions in the collider object's local frame and
// three indices per triangle.
struct PhysicsMesh {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
};

}  // namespace engine
