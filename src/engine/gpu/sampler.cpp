/*
 * Turns a uv into texel indices and blend weights, one axis at a time, then reads the typed
 * storage and decodes it to float. Point reads go through PointIndex and the texture's own Load;
 * bilinear reads build one Footprint per axis and blend four taps. Entry points turn away
 * non-finite coordinates before any index is computed. The lod variants first choose a mip level,
 * then sample it with the filter and wrap mode of the texture passed in.
 */
#include "engine/gpu/sampler.hpp"

#include <cmath>

namespace engine {

namespace {

// Texel indices and the blend fraction of a bilinear footprint along one axis. The texel part
// is exact; only the fraction carries the rounding of uv * size.
struct Footprint {
    // Both indices are already wrapped, so i1 need not be i0 + 1: at the last texel, Clamp makes
    // them equal and repeat sends i1 to 0.
    int i0, i1;
    float f;
};

// Far-off coordinates (and infinities) saturate instead of overflowing the int conversion.
float Saturate(float p) {
    // 1e9 fits a 32-bit int with room for the i + 1 in Axis. NaN fails both comparisons and passes
    // through, so callers must reject it first.
    const float limit = 1.0e9f;
    return p < -limit ? -limit : (p > limit ? limit : p);
}

// floor() for saturated values, without a library call on targets that lack a round instruction.
inline int FloorToInt(float p) {
    const int i = static_cast<int>(p);
    // The cast truncates towards zero, so negative fractions need a step down: -0.25 casts to 0,
    // which is greater than p, giving -1, while -2.0 stays -2.
    return static_cast<float>(i) > p ? i - 1 : i;
}

inline Footprint Axis(float coord, int size, WrapMode wrap) {
    // Subtracting 0.5 puts whole numbers on texel centres. With size 4, coord 0.5 gives p = 1.5,
    // an even blend of texels 1 and 2.
    const float p = Saturate(coord * static_cast<float>(size) - 0.5f);
    const int i = FloorToInt(p);
    // The fraction comes from the unwrapped index, so the wrap mode cannot change it. Coord 0 at
    // size 4 gives i = -1 and f = 0.5: Clamp reads texels 0 and 0, repeat reads 3 and 0.
    return {WrapTexel(i, size, wrap), WrapTexel(i + 1, size, wrap), p - static_cast<float>(i)};
}

int PointIndex(float coord, int size, WrapMode wrap) {
    return WrapTexel(FloorToInt(Saturate(coord * static_cast<float>(size))), size, wrap);
}

// The same blend on the typed storage, with the encoding resolved once per sample.
template <class T, class Decode>
float BlendTyped(const T* data, int width, int channels, const Footprint& fx, const Footprint& fy, int c, Decode decode) {
    const auto at = [&](int x, int y) {
        return decode(data[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                               static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
    };
    const float a = at(fx.i0, fy.i0);
    const float b = at(fx.i1, fy.i0);
    const float d = at(fx.i0, fy.i1);
    const float e = at(fx.i1, fy.i1);
    // Blends along x on both rows, then along y. Rounding depends on this order, and the row
    // sampler promises the same bits, so the two must change together.
    const float low = a + (b - a) * fx.f;
    const float high = d + (e - d) * fx.f;
    return low + (high - low) * fy.f;
}

float BlendChannel(const Texture& t, const Footprint& fx, const Footprint& fy, int c) {
    // Without this exit, a missing channel's index would land in the next texel's data.
    if (c >= t.Channels()) return c == 3 ? 1.0f : 0.0f;
    const int w = t.Width(), n = t.Channels();
    switch (EncodingOf(t.Format())) {
        case ChannelEncoding::UNorm8:
            return BlendTyped(t.DataU8(), w, n, fx, fy, c, [](std::uint8_t k) { return DecodeUNorm8(k); });
        case ChannelEncoding::UNorm16:
            return BlendTyped(t.DataU16(), w, n, fx, fy, c, [](std::uint16_t k) { return DecodeUNorm16(k); });
        case ChannelEncoding::Half:
            return BlendTyped(t.DataU16(), w, n, fx, fy, c, [](std::uint16_t k) { return HalfToFloat(k); });
        case ChannelEncoding::Float: return BlendTyped(t.DataF32(), w, n, fx, fy, c, [](float v) { return v; });
    }
    return 0.0f;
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
    return {BlendChannel(t, fx, fy, 0), BlendChannel(t, fx, fy, 1), BlendChannel(t, fx, fy, 2), BlendChannel(t, fx, fy, 3)};
}

float SampleBilinearChannel(const Texture& t, Vector2 uv, int channel, WrapMode wrap) {
    if (!Finite(uv)) return 0.0f;
    return BlendChannel(t, Axis(uv.x, t.Width(), wrap), Axis(uv.y, t.Height(), wrap), channel);
}

Vector4 Sample(const Texture& t, Vector2 uv) {
    return t.Filter() == FilterMode::Point ? SamplePoint(t, uv, t.Wrap()) : SampleBilinear(t, uv, t.Wrap());
}

float PassMipLevel(const Texture& t, int targetWidth, float bias) {
    const float ratio = static_cast<float>(t.Width()) / static_cast<float>(targetWidth > 0 ? targetWidth : 1);
    // A 1024-wide texture on a 256-wide target has ratio 4, so lod 2 before bias. Magnification
    // counts as 0, but a positive bias can still raise it.
    const float lod = (ratio > 1.0f ? std::log2(ratio) : 0.0f) + bias;
    return lod > 0.0f ? lod : 0.0f;
}

const Texture& MipForLod(const Texture& t, float lod) {
    // Written as a negation so that a NaN lod also gets the base level.
    if (!(lod > 0.0f) || t.MipCount() == 1) return t;
    const float top = static_cast<float>(t.MipCount() - 1);
    // Clamped before rounding, which also keeps the int conversion in range: with top = 3, lod 1.5
    // picks level 2 and lod 9 picks level 3.
    return t.MipLevel(static_cast<int>((lod < top ? lod : top) + 0.5f));
}

// Levels share the sampler state of the texture they belong to.
Vector4 SampleLod(const Texture& t, Vector2 uv, float lod) {
    const Texture& level = MipForLod(t, lod);
    return t.Filter() == FilterMode::Point ? SamplePoint(level, uv, t.Wrap()) : SampleBilinear(level, uv, t.Wrap());
}

float SampleChannelLod(const Texture& t, Vector2 uv, int channel, float lod) {
    const Texture& level = MipForLod(t, lod);
    if (t.Filter() == FilterMode::Bilinear) return SampleBilinearChannel(level, uv, channel, t.Wrap());
    // The point path skips SampleBilinearChannel and its check, so it needs its own.
    if (!Finite(uv)) return 0.0f;
    return level.LoadChannel(PointIndex(uv.x, level.Width(), t.Wrap()), PointIndex(uv.y, level.Height(), t.Wrap()), channel);
}

float SampleChannel(const Texture& t, Vector2 uv, int channel) {
    if (t.Filter() == FilterMode::Bilinear) return SampleBilinearChannel(t, uv, channel, t.Wrap());
    if (!Finite(uv)) return 0.0f;
    return t.LoadChannel(PointIndex(uv.x, t.Width(), t.Wrap()), PointIndex(uv.y, t.Height(), t.Wrap()), channel);
}

}  // namespace engine
