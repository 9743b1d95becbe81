#pragma once
// The values a serialized field can sensibly hold, where the engine knows: a mass above 0, a
// collider size above 0 on every axis, an axis index from 0 to 2, a capacity within a load
// limit. The scene reader checks each value a file gives: a capacity past its limit is always
// an error; any other value out of range is an error when files are validated strictly
// (`rivlo validate`) and otherwise a warning, the field keeping its default.
//
//   r.Field("mass", &Rigidbody::mass).Rule(FieldRule::Above(0, 1e9));
//   r.Field("maxParticles", &ParticleSystem::maxParticles).Rule(FieldRule::Capacity(&LoadLimits::particles));
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/load_limits.hpp"

namespace engine {

struct FieldType;

struct FieldRule {
    double min = 0;
    double max = 0;
    bool minExclusive = false;
    std::int64_t LoadLimits::*limit = nullptr;  // a capacity: from 0 to this limit
    bool active = false;

    // min < value <= max.
    static FieldRule Above(double min, double max) { return {min, max, true, nullptr, true}; }
    // min <= value <= max.
    static FieldRule Between(double min, double max) { return {min, max, false, nullptr, true}; }
    static FieldRule Capacity(std::int64_t LoadLimits::*limit) { return {0, 0, false, limit, true}; }
};

// Bytes of a value that rules apply to (int, float, double, Vector2/3/4), else 0.
std::size_t RuledValueSize(const FieldType& type);

// Empty when `value` (of an int, float, double or Vector2/3/4 field, every component checked)
// keeps the rule, else what is wrong with it ("must be above 0 and at most 1e+09").
std::string CheckFieldRule(const FieldRule& rule, const FieldType& type, const void* value, const LoadLimits& limits);

}  // namespace engine
