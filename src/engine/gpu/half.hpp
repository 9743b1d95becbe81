#pragma once
// IEEE 754 binary16 conversions. Float to half rounds to nearest, ties to even; values at or
// above 65520 in magnitude become infinity; NaN stays NaN.
#include <bit>
#include <cstdint>

namespace engine {

std::uint16_t FloatToHalf(float value);

inline float HalfToFloat(std::uint16_t h) {
    const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    const std::uint32_t exponent = (h >> 10) & 0x1fu;
    const std::uint32_t mantissa = h & 0x3ffu;
    if (exponent == 0) {
        // Zero or subnormal: mantissa * 2^-24, exact in float.
        const float magnitude = static_cast<float>(mantissa) * (1.0f / 16777216.0f);
        return sign ? -magnitude : magnitude;
    }
    if (exponent == 31) return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
    return std::bit_cast<float>(sign | ((exponent + 112u) << 23) | (mantissa << 13));
}

// The value a half-float store would keep.
inline float QuantizeHalf(float value) { return HalfToFloat(FloatToHalf(value)); }

}  // namespace engine
