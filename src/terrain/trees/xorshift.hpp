#pragma once
// The 32-bit xorshift generator of the scatter stamps. A draw takes the current state s and
// yields (s >> 9) · 2⁻²³ in [0, 1) (a float in [1, 2) from the top 23 bits, minus 1), then the
// state advances: s ^= s << 13; s ^= s >> 17; s ^= s << 5.
#include <cstdint>

namespace rivlo {

struct XorShift32 {
    std::uint32_t state = 0;

    static std::uint32_t Advance(std::uint32_t s) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // The current draw, without advancing.
    float Peek() const { return static_cast<float>(state >> 9) * (1.0f / 8388608.0f); }
    float Next() {
        const float r = Peek();
        state = Advance(state);
        return r;
    }
};

}  // namespace rivlo
