#include "engine/gpu/row_sampler.hpp"

#include <cmath>

#include "engine/gpu/sampler.hpp"

namespace engine {

UvRow TargetUvRow(int y, int width, int height) {
    const float w = static_cast<float>(width);
    return {{0.5f / w, (static_cast<float>(y) + 0.5f) / static_cast<float>(height)}, {1.0f / w, 0.0f}};
}

UvRow AffineUvRow(const Matrix4x4& m, int y, int width, int height) {
    const UvRow base = TargetUvRow(y, width, height);
    const Vector3 o = m.MultiplyPoint3x4({base.origin.x, base.origin.y, 0.0f});
    return {{o.x, o.y}, {m.m[0][0] * base.step.x, m.m[1][0] * base.step.x}};
}

namespace {

struct Decode8 {
    float operator()(std::uint8_t k) const { return DecodeUNorm8(k); }
};
struct Decode16 {
    float operator()(std::uint16_t k) const { return DecodeUNorm16(k); }
};
struct DecodeHalf {
    float operator()(std::uint16_t k) const { return HalfToFloat(k); }
};
struct DecodeFloat {
    float operator()(float v) const { return v; }
};

// The sampler's own arithmetic (see sampler.cpp), inlined per encoding.
inline float Saturate(float p) {
    const float limit = 1.0e9f;
    return p < -limit ? -limit : (p > limit ? limit : p);
}
inline int FloorToInt(float p) {
    const int i = static_cast<int>(p);
    return static_cast<float>(i) > p ? i - 1 : i;
}
struct Tap {
    int i0, i1;
    float f;
};
inline Tap Axis(float coord, int size, WrapMode wrap) {
    const float p = Saturate(coord * static_cast<float>(size) - 0.5f);
    const int i = FloorToInt(p);
    return {WrapTexel(i, size, wrap), WrapTexel(i + 1, size, wrap), p - static_cast<float>(i)};
}

template <class T, class D>
void LoadRowTyped(const T* __restrict data, int width, int channels, int y, int c, float* __restrict out, D decode) {
    const T* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) +
                   static_cast<std::size_t>(c);
    for (int x = 0; x < width; ++x) out[x] = decode(row[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels)]);
}

template <class T, class D>
void SampleRowTyped(const T* __restrict data, int width, int height, int channels, int c, UvRow uv, int count,
                    WrapMode wrap, float* __restrict out, D decode) {
    const auto stride = static_cast<std::size_t>(channels);
    const auto at = [&](const T* row, int x) { return decode(row[static_cast<std::size_t>(x) * stride]); };
    const auto rowPtr = [&](int y) {
        return data + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * stride + static_cast<std::size_t>(c);
    };
    if (uv.step.y == 0.0f && std::isfinite(uv.origin.y)) {
        // Axis-aligned rows: one vertical footprint for the whole row.
        const Tap ty = Axis(uv.origin.y, height, wrap);
        const T* r0 = rowPtr(ty.i0);
        const T* r1 = rowPtr(ty.i1);
        for (int x = 0; x < count; ++x) {
            const float u = uv.origin.x + static_cast<float>(x) * uv.step.x;
            if (!std::isfinite(u)) {
                out[x] = 0.0f;
                continue;
            }
            const Tap tx = Axis(u, width, wrap);
            const float a = at(r0, tx.i0), b = at(r0, tx.i1), d = at(r1, tx.i0), e = at(r1, tx.i1);
            const float low = a + (b - a) * tx.f;
            const float high = d + (e - d) * tx.f;
            out[x] = low + (high - low) * ty.f;
        }
        return;
    }
    for (int x = 0; x < count; ++x) {
        const Vector2 p = uv.At(x);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            out[x] = 0.0f;
            continue;
        }
        const Tap tx = Axis(p.x, width, wrap);
        const Tap ty = Axis(p.y, height, wrap);
        const T* r0 = rowPtr(ty.i0);
        const T* r1 = rowPtr(ty.i1);
        const float a = at(r0, tx.i0), b = at(r0, tx.i1), d = at(r1, tx.i0), e = at(r1, tx.i1);
        const float low = a + (b - a) * tx.f;
        const float high = d + (e - d) * tx.f;
        out[x] = low + (high - low) * ty.f;
    }
}

void Constant(float v, int count, float* out) {
    for (int x = 0; x < count; ++x) out[x] = v;
}

}  // namespace

void LoadRow(const Texture& t, int y, int c, float* out) {
    const int w = t.Width(), n = t.Channels();
    if (c >= n) return Constant(c == 3 ? 1.0f : 0.0f, w, out);
    switch (EncodingOf(t.Format())) {
        case ChannelEncoding::UNorm8: return LoadRowTyped(t.DataU8(), w, n, y, c, out, Decode8{});
        case ChannelEncoding::UNorm16: return LoadRowTyped(t.DataU16(), w, n, y, c, out, Decode16{});
        case ChannelEncoding::Half: return LoadRowTyped(t.DataU16(), w, n, y, c, out, DecodeHalf{});
        case ChannelEncoding::Float: return LoadRowTyped(t.DataF32(), w, n, y, c, out, DecodeFloat{});
    }
}

void SampleBilinearRow(const Texture& t, int c, UvRow uv, int count, WrapMode wrap, float* out) {
    const int w = t.Width(), h = t.Height(), n = t.Channels();
    if (c >= n) return Constant(c == 3 ? 1.0f : 0.0f, count, out);
    switch (EncodingOf(t.Format())) {
        case ChannelEncoding::UNorm8: return SampleRowTyped(t.DataU8(), w, h, n, c, uv, count, wrap, out, Decode8{});
        case ChannelEncoding::UNorm16: return SampleRowTyped(t.DataU16(), w, h, n, c, uv, count, wrap, out, Decode16{});
        case ChannelEncoding::Half: return SampleRowTyped(t.DataU16(), w, h, n, c, uv, count, wrap, out, DecodeHalf{});
        case ChannelEncoding::Float: return SampleRowTyped(t.DataF32(), w, h, n, c, uv, count, wrap, out, DecodeFloat{});
    }
}

void SampleRow(const Texture& t, int c, UvRow uv, int count, float* out) {
    if (t.Filter() == FilterMode::Bilinear) return SampleBilinearRow(t, c, uv, count, t.Wrap(), out);
    for (int x = 0; x < count; ++x) out[x] = SampleChannel(t, uv.At(x), c);
}

}  // namespace engine
