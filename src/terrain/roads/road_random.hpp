#pragma once
// The roads' 32-bit xorshift generator. A draw is taken from the current state and then
// advances it; Peek() reads the draw without advancing, so that every object of one piece
// sees the same value. Seed 0 stays 0 for ever (every draw is 0).
#include <bit>
#include <cstdint>

namespace rivlo {

class RoadRandom {
public:
    RoadRandom() = default;
    explicit RoadRandom(std::uint32_t state) : state_(state) {}
    // The road's generator: the seed advanced once.
    static RoadRandom FromSeed(std::uint32_t seed) {
        RoadRandom r(seed);
        r.Advance();
        return r;
    }

    // In [0, 1): the state's top 23 bits as the mantissa of a number in [1, 2), less 1.
    float Peek() const { return std::bit_cast<float>((state_ >> 9) | 0x3F800000u) - 1.0f; }
    float Next() {
        float r = Peek();
        Advance();
        return r;
    }
    // In [-v, v].
    float NextRange(float v) { return 2 * v * Next() - v; }
    std::uint32_t state() const { return state_; }

private:
    void Advance() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
    }
    std::uint32_t state_ = 0;
};

}  // namespace rivlo
