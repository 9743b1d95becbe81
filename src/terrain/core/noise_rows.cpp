// The row form of the noise library: four or eight texels at a time in the compiler's portable
// vector types (SSE2 or AVX2 on x86-64, NEON on 64-bit ARM), doing the per-texel code's operations in the
// same order so that every value equals EvaluateNoise's to the bit. The gradient table becomes
// bit selects, the four corner hashes share their lattice products ((x + 1) · A = x · A + A,
// exact in wrapping arithmetic), and floor is a truncation corrected by a compare.
#include <cstdint>
#include <cstring>

#include "terrain/core/noise_kernels.hpp"

namespace rivlo {

namespace {

namespace lanes4 {
#define RIVLO_NOISE_LANES 4
#include "terrain/core/noise_row_lanes.inc"
#undef RIVLO_NOISE_LANES
}  // namespace lanes4

// x86-64 machines with AVX2 take eight lanes and its integer multiply; the baseline's SSE2 has
// none and emulates it. Both do the same operations, so they give the same bits.
#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace lanes8 {
#define RIVLO_NOISE_LANES 8
#include "terrain/core/noise_row_lanes.inc"
#undef RIVLO_NOISE_LANES
}  // namespace lanes8
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool WideRows() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

bool LaneRow(const NoiseParams& n, const float* x, const float* y, int count, float* out) {
#if defined(__x86_64__)
    if (WideRows()) return lanes8::NoiseRow(n, x, y, count, out);
#endif
    return lanes4::NoiseRow(n, x, y, count, out);
}

}  // namespace

void EvaluateNoiseRow(const NoiseParams& n, const float* x, const float* y, int count, float* out) {
    if (n.kind == NoiseKind::None) {
        for (int i = 0; i < count; ++i) out[i] = 0.0f;
        return;
    }
    if (LaneRow(n, x, y, count, out)) return;
    for (int i = 0; i < count; ++i) {
        const engine::Vector2 p{x[i], y[i]};
        out[i] = EvaluateNoise(n, {p, p});
    }
}

}  // namespace rivlo
