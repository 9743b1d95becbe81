#pragma once
// Keyframed curve: cubic Hermite segments between keys, ends held flat outside the keys.
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    bool operator==(const Keyframe&) const = default;
};

class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);
    // Keys with flat tangents through the given (time, value) pairs.
    static Curve Flat(std::initializer_list<std::pair<float, float>> points);

    // No keys gives 0; one key is constant; outside the keys the end value holds. An infinite
    // tangent on either side of a segment makes it a step holding the left key's value.
    float Evaluate(float t) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    void AddKey(Keyframe key);
    bool operator==(const Curve&) const = default;

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine
