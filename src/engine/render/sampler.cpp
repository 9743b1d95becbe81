/*
 * Reads a texture at normalized coordinates, either the one texel under the point or a weighted
 * mix of the four around it. Coordinates are first checked for being finite, then scaled to
 * texels, clamped, floored and passed through WrapTexel. Sample and SampleChannel take filter and
 * wrap from the texture, while the other functions take the wrap mode from the caller and fix the
 * filter.
 */
#include "engine/render/sampler.hpp"

#include <cmath>

namespace engine {

namespace {

// Texel indices and weights of a bilinear footprint along one axis. floor() of a float keeps
// the arithmetic exact for the texel part; only the fraction carries rounding.
struct Footprint {
    int i0, i1;
    float f;
};

// Far-off coordinates saturate instead of overflowing the int conversion.
float Saturate(float p) {
    const float limit = 1.0e9f;
    return p < -limit ? -limit : (p > limit ? limit : p);
}

// Texel centres lie at half steps, hence the 0.5 taken off. With size 4, coord 0.5 gives p = 1.5:
// texels 1 and 2, fraction 0.5. Coord 0 gives p = -0.5, so texel -1 goes to WrapTexel.
Footprint Axis(float coord, int size, WrapMode wrap) {
    const float p = Saturate(coord * static_cast<float>(size) - 0.5f);
    const float fl = std::floor(p);
    const int i = static_cast<int>(fl);
    return {WrapTexel(i, size, wrap), WrapTexel(i + 1, size, wrap), p - fl};
}

// No half step here: with size 4, coord 0.5 is texel 2. floor keeps -0.4 in texel -1, where a
// plain cast would give 0.
int PointIndex(float coord, int size, WrapMode wrap) {
    return WrapTexel(static_cast<int>(std::floor(Saturate(coord * static_cast<float>(size)))), size, wrap);
}

// Mixes along x in both rows, then between the rows along y.
float Blend(const Texture& t, const Footprint& fx, const Footprint& fy, int c) {
    const float a = t.LoadChannel(fx.i0, fy.i0, c);
    const float b = t.LoadChannel(fx.i1, fy.i0, c);
    const float d = t.LoadChannel(fx.i0, fy.i1, c);
    const float e = t.LoadChannel(fx.i1, fy.i1, c);
    const float low = a + (b - a) * fx.f;
    const float high = d + (e - d) * fx.f;
    return low + (high - low) * fy.f;
}

bool Finite(Vector2 uv) { return std::isfinite(uv.x) && std::isfinite(uv.y); }

}  // namespace

Vector4 SamplePoint(const Texture& t, Vector2 uv, WrapMode wrap) {
    if (!Finite(uv)) return {};
    return t.Load(PointIndex(uv.x, t.Width(), wrap), PointIndex(uv.y, t.Height(), wrap));
}

Vector4 SampleBilinear(const Texture& t, Vector2 uv, WrapMode wrap) {
    if (!Finite(uv)) return {};
    const Footprint fx = Axis(uv.x, t.Width(), wrap);
    const Footprint fy = Axis(uv.y, t.Height(), wrap);
    return {Blend(t, fx, fy, 0), Blend(t, fx, fy, 1), Blend(t, fx, fy, 2), Blend(t, fx, fy, 3)};
}

float SampleBilinearChannel(const Texture& t, Vector2 uv, int channel, WrapMode wrap) {
    if (!Finite(uv)) return 0.0f;
    return Blend(t, Axis(uv.x, t.Width(), wrap), Axis(uv.y, t.Height(), wrap), channel);
}

Vector4 Sample(const Texture& t, Vector2 uv) {
    return t.Filter() == FilterMode::Point ? SamplePoint(t, uv, t.Wrap()) : SampleBilinear(t, uv, t.Wrap());
}

float SampleChannel(const Texture& t, Vector2 uv, int channel) {
    if (t.Filter() == FilterMode::Bilinear) return SampleBilinearChannel(t, uv, channel, t.Wrap());
    if (!Finite(uv)) return 0.0f;
    return t.LoadChannel(PointIndex(uv.x, t.Width(), t.Wrap()), PointIndex(uv.y, t.Height(), t.Wrap()), channel);
}

}  // namespace engine
