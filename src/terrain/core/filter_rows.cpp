// Row forms of the filter inputs, four texels at a time in the compilers' portable vector types
// (SSE2 on x86-64, NEON on 64-bit ARM). Each lane does what the per-texel code does in the same
// order, its branches turned into selects, so the values are the same to the bit.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "terrain/core/filter_rows.hpp"

#include "engine/gpu/texture.hpp"

namespace rivlo {

namespace {

// Four 32-bit lanes fill one 16-byte vector. The block loops, the padded arrays and the
// vector_size values below all rest on this number, so they have to change together.
constexpr int kLanes = 4;
using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));

// Copies the bytes with memcpy, so a float vector can be handled as integer bits without breaking
// the aliasing rules. The assert stops a copy between types of different size.
template <class To, class From>
inline To Bits(From v) {
    static_assert(sizeof(To) == sizeof(From));
    To t;
    std::memcpy(&t, &v, sizeof(t));
    return t;
}
// Adding a scalar to a zero vector spreads it over the lanes. A negative zero would come out as
// positive zero.
inline F4 Splat(float v) { return F4{} + v; }
// Expects each mask lane to be all ones or all zeros, as vector comparisons produce. Both choices
// are computed for all lanes beforehand, so an infinity or NaN in the lane that is not chosen is
// simply dropped.
inline F4 Select(I4 mask, F4 a, F4 b) { return Bits<F4>((mask & Bits<I4>(a)) | (~mask & Bits<I4>(b))); }
// Clears the sign bit, which also turns -0 into +0.
inline F4 Abs(F4 v) { return Bits<F4>(Bits<I4>(v) & 0x7fffffff); }

// FilterAtan2, lane by lane.
inline F4 Atan2(F4 y, F4 x) {
    const F4 ax = Abs(x), ay = Abs(y);
    // Dividing the smaller magnitude by the larger keeps t within 0 to 1, the span the polynomial
    // is used on. For y = 2 and x = 1, t is 0.5 rather than 2.
    const I4 swap = ay > ax;
    const F4 t = Select(swap, ax / ay, ay / ax);
    const F4 t2 = t * t;
    F4 a = t * (0.99997726f + t2 * (-0.33262347f + t2 * (0.19354346f + t2 * (-0.11643287f +
                                                                            t2 * (0.05265332f + t2 * -0.01172120f)))));
    // Undoes the swap, then mirrors for negative x, then for negative y; the order matters because
    // each step works on the angle left by the one before. With y = 1 and x = -1, t is 1, a is
    // about 0.785, and the second step makes it about 2.356.
    a = Select(swap, 0.5f * std::numbers::pi_v<float> - a, a);
    a = Select(x < 0.0f, std::numbers::pi_v<float> - a, a);
    a = Select(y < 0.0f, -a, a);
    // At the origin t is 0/0, a NaN that has passed through all the steps above, so the result is
    // replaced by 0 here.
    return Select((ax == 0.0f) & (ay == 0.0f), Splat(0.0f), a);
}

// memcpy puts no alignment demand on p, which matters because rows may start at addresses that are
// not multiples of 16.
inline F4 Load(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

}  // namespace

// Decodes normals stored as 0 to 1 back to -1 to 1 and gives slope and aspect in radians.
// horizontal must have room for count values, since it is both an output and the input of the
// second pass; slope and aspect may be null. A texel of (0.5, 1, 0.5) points straight up and gives
// 0 for all three.
void NormalSlopeAspectRow(const float* ex, const float* ey, const float* ez, int count, float* horizontal,
                          float* slope, float* aspect) {
    // This pass has to finish first, because the lanes below read the lengths back from
    // horizontal.
    for (int i = 0; i < count; ++i) {
        const float nx = 2.0f * ex[i] - 1.0f, nz = 2.0f * ez[i] - 1.0f;
        horizontal[i] = std::sqrt(nx * nx + nz * nz);
    }
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    const auto lanes = [&](const float* x, const float* y, const float* z, const float* hz, float* so, float* ao) {
        const F4 nx = 2.0f * Load(x) - 1.0f, ny = 2.0f * Load(y) - 1.0f, nz = 2.0f * Load(z) - 1.0f;
        const F4 h = Load(hz);
        if (so) {
            const F4 v = Atan2(h, ny);
            std::memcpy(so, &v, sizeof(v));
        }
        if (ao) {
            // A nearly vertical normal has no meaningful direction, so its aspect is fixed at 0
            // instead of following rounding noise in nx and nz.
            F4 v = Select(h > 1e-6f, Atan2(nx, nz), Splat(0.0f));
            // Moves the negative half of the angles up by a full turn. For nx = -1 and nz = 0,
            // -π/2 becomes 3π/2.
            v = Select(v < 0.0f, v + twoPi, v);
            std::memcpy(ao, &v, sizeof(v));
        }
    };
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        lanes(ex + i, ey + i, ez + i, horizontal + i, slope ? slope + i : nullptr, aspect ? aspect + i : nullptr);
    if (i == count) return;
    // The last texels through a padded block.
    float t[6][kLanes] = {};
    // Between one and three texels remain here. With count = 10 the loop stops at i = 8 and bytes
    // is 8; copying just that much in and out keeps the arrays from being read or written past
    // their end.
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count - i);
    std::memcpy(t[0], ex + i, bytes);
    std::memcpy(t[1], ey + i, bytes);
    std::memcpy(t[2], ez + i, bytes);
    std::memcpy(t[3], horizontal + i, bytes);
    // Slope and aspect are both worked out into the block, and the null tests are made only when
    // copying out.
    lanes(t[0], t[1], t[2], t[3], t[4], t[5]);
    if (slope) std::memcpy(slope + i, t[4], bytes);
    if (aspect) std::memcpy(aspect + i, t[5], bytes);
}


namespace {

// A NaN fails the first comparison and so becomes 0.
inline F4 Saturate(F4 v) { return Select(v > 0.0f, Select(v < 1.0f, v, Splat(1.0f)), Splat(0.0f)); }

inline F4 Smoothstep(float e0, float e1, F4 v) {
    // An empty or reversed interval becomes a hard step at e1, which also avoids dividing by zero.
    // A value equal to e1 counts as past the step.
    if (!(e1 > e0)) return Select(v >= e1, Splat(1.0f), Splat(0.0f));
    const F4 t = Saturate((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// FilterBand in simple mode.
inline F4 Band(const FilterBandParams& f, F4 v) {
    const float r0 = f.range.x, r1 = f.range.y;
    // With no upper smoothness, a value exactly at r1 must still pass, hence the strict comparison
    // instead of Smoothstep's inclusive step. For a range of 0.2 to 0.6 with smoothness 0.1 on
    // both sides, the band rises from 0.1 to 0.2, stays at 1 up to 0.6 and is back to 0 at 0.7; at
    // 0.65 it is 0.5.
    const F4 above = f.smoothness.y > 0.0f ? Smoothstep(r1, r1 + f.smoothness.y, v)
                                           : Select(v > r1, Splat(1.0f), Splat(0.0f));
    return Smoothstep(r0 - f.smoothness.x, r0, v) * (1.0f - above);
}

inline F4 Ease(FalloffEasing e, F4 t) {
    switch (e) {
        case FalloffEasing::Linear: return t;
        case FalloffEasing::Smoothstep: return t * t * (3.0f - 2.0f * t);
        case FalloffEasing::EaseIn: return t * t;
        case FalloffEasing::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
        // Both halves give 0.5 at t = 0.5, so the curve has no jump where they meet.
        case FalloffEasing::EaseInOut: return Select(t < 0.5f, 2.0f * t * t, 1.0f - 2.0f * (1.0f - t) * (1.0f - t));
    }
    return t;
}

// EvaluateFalloff of a Global, Box or Range falloff without noise or areas.
inline F4 Falloff(const FalloffParams& f, F4 px, F4 py) {
    if (f.shape == FalloffShape::Global) return Splat(1.0f);
    // Turns a stamp position of 0 to 1 into a distance from the middle, 0 at the centre and 1 at
    // the edge; px = 0.75 gives 0.5.
    const F4 ex = Abs(2.0f * px - 1.0f), ey = Abs(2.0f * py - 1.0f);
    F4 d;
    if (f.shape == FalloffShape::Range) {
        const F4 r2 = ex * ex + ey * ey;
        // The vector types have operators but no square root, so each lane goes through std::sqrt.
        for (int k = 0; k < kLanes; ++k) d[k] = std::sqrt(r2[k]);
    } else {
        d = Select(ex < ey, ey, ex);  // std::max(ex, ey)
    }
    const float r0 = f.range.x, r1 = f.range.y, width = r1 - r0;
    const F4 moved = d + 0.0f;
    const F4 t = width > 0.0f ? Saturate((moved - r0) / width) : Select(moved >= r0, Splat(1.0f), Splat(0.0f));
    // Points outside the stamp's unit distance get nothing, whatever the range says. Inside,
    // strength falls as d grows: a range of 0.5 to 1 with d = 0.75 gives t = 0.5 and, with linear
    // easing, a strength of 0.5.
    return Select(d > 1.0f, Splat(0.0f), 1.0f - Ease(f.easing, t));
}

}  // namespace

bool FilterStrengthRowFits(const FilterSetParams& p) {
    for (const NoiseParams& n : p.weightNoise)
        if (n.kind != NoiseKind::None) return false;
    // A curve or noise on a disabled filter is harmless, since the row skips that filter.
    for (const FilterBandParams& f : p.filters)
        if (f.enabled && (f.curve || f.noise.kind != NoiseKind::None)) return false;
    if (p.textureLayerWeights && p.indexMap && p.weightMap) return false;
    // Curvature and flow are sampled per texel.
    if ((p.filters[3].enabled && p.curvemap) || (p.filters[4].enabled && p.flowmap)) return false;
    const FalloffParams& f = p.falloff;
    if (f.shape == FalloffShape::Texture || f.noise.kind != NoiseKind::None || f.splineArea || f.paintArea) return false;
    // The row never reads the placement mask, so a set with one is accepted only if the mask is
    // known to hold zeros.
    return !p.placementMask || p.placementMask->KnownZero();
}

// Call it only for a set FilterStrengthRowFits accepts: noises, curves, areas and masks are not
// looked at here and would be silently ignored.
void FilterStrengthRow(const FilterSetParams& p, engine::UvRow row, const std::array<const float*, kFilterInputs>& inputs,
                       int count, float* strength) {
    // Slope and angle both depend on the normal map. A filter whose map is missing is skipped,
    // which differs from a present map with a null input row, whose values count as 0.
    const bool present[kFilterInputs] = {p.heightmap != nullptr, p.normalmap != nullptr, p.normalmap != nullptr,
                                         p.curvemap != nullptr, p.flowmap != nullptr};
    // Written as a negation so that a NaN weight also ends up here.
    if (!(p.weight > 0.0f)) {
        for (int i = 0; i < count; ++i) strength[i] = 0.0f;
        return;
    }
    const engine::Matrix4x4& m = p.transform;
    const float zx = m.m[0][2] * 0.0f, zy = m.m[1][2] * 0.0f;
    F4 lane;
    for (int k = 0; k < kLanes; ++k) lane[k] = static_cast<float>(k);
    const F4 zero = Splat(0.0f);
    // Lanes i .. i + 3 from full blocks of the inputs, or from a padded copy of the last ones.
    const auto block = [&](int i, const std::array<const float*, kFilterInputs>& at, float* out) {
        // Positions come from the texel index and are not accumulated, so rounding errors do not
        // build up along the row.
        const F4 fx = lane + static_cast<float>(i);
        const F4 u = row.origin.x + fx * row.step.x, v = row.origin.y + fx * row.step.y;
        const F4 sx = m.m[0][0] * u + m.m[0][1] * v + zx + m.m[0][3];
        const F4 sy = m.m[1][0] * u + m.m[1][1] * v + zy + m.m[1][3];
        F4 a = Splat(p.weight);
        // Stands in for an early exit per texel: once a lane's strength is no longer above 0,
        // later filters leave it alone and it ends as 0.
        I4 alive = a > 0.0f;
        for (int f = 0; f < kFilterInputs; ++f) {
            const FilterBandParams& band = p.filters[static_cast<std::size_t>(f)];
            if (!band.enabled || !present[f]) continue;
            const float* src = at[static_cast<std::size_t>(f)];
            // The weight blends between no effect and the full band. A band of 0.25 at weight 0.5
            // gives 1 - 0.75 * 0.5 = 0.625.
            const F4 factor = 1.0f + (Band(band, src ? Load(src) : zero) - 1.0f) * band.weight;
            a = Select(alive, a * factor, a);
            alive &= a > 0.0f;
        }
        const F4 r = Select(alive, Saturate(a * Falloff(p.falloff, sx, sy)), zero);
        std::memcpy(out, &r, sizeof(r));
    };
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        std::array<const float*, kFilterInputs> at{};
        // Missing inputs stay null in the block's list. Adding i to a null pointer would make it
        // look like a real row.
        for (int f = 0; f < kFilterInputs; ++f)
            if (const float* src = inputs[static_cast<std::size_t>(f)]) at[static_cast<std::size_t>(f)] = src + i;
        block(i, at, strength + i);
    }
    if (i == count) return;
    // The unused lanes hold zeros; their results are computed into out but not copied to strength.
    float padded[kFilterInputs][kLanes] = {}, out[kLanes];
    std::array<const float*, kFilterInputs> at{};
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count - i);
    for (int f = 0; f < kFilterInputs; ++f)
        if (const float* src = inputs[static_cast<std::size_t>(f)]) {
            std::memcpy(padded[f], src + i, bytes);
            at[static_cast<std::size_t>(f)] = padded[f];
        }
    block(i, at, out);
    std::memcpy(strength + i, out, bytes);
}

}  // namespace rivlo
