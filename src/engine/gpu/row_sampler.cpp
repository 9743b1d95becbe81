/*
 * Loads or samples a whole row of texels at a time into float arrays, one array per channel, or
 * into Vector4s. The public functions first deal with channels the texture lacks, then switch on
 * its encoding to pick a storage type and decoder for the typed templates. SampleTyped does the
 * bilinear work in blocks for clamped textures and hands other wrap modes and extreme coordinates
 * to SampleBilinearChannel. Output arrays belong to the caller, must have room for the full row,
 * and must not overlap the texture's data.
 */
#include "engine/gpu/row_sampler.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "engine/gpu/sampler.hpp"

namespace engine {

// Samples sit at pixel centres, hence the halves. For y = 0 in a 4 by 2 target the origin is
// (0.125, 0.25) and the step (0.25, 0).
UvRow TargetUvRow(int y, int width, int height) {
    const float w = static_cast<float>(width);
    return {{0.5f / w, (static_cast<float>(y) + 0.5f) / static_cast<float>(height)}, {1.0f / w, 0.0f}};
}

UvRow AffineUvRow(const Matrix4x4& m, int y, int width, int height) {
    const UvRow base = TargetUvRow(y, width, height);
    const Vector3 o = m.MultiplyPoint3x4({base.origin.x, base.origin.y, 0.0f});
    // The matrix's translation is already in the origin and cancels between neighbours, and
    // base.step.y is 0, so the step needs only the first column.
    return {{o.x, o.y}, {m.m[0][0] * base.step.x, m.m[1][0] * base.step.x}};
}

namespace {

// Decoders are types rather than function pointers so that each template instance can inline its
// own. They also separate the two encodings that share 16-bit storage, Decode16 and DecodeHalf.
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

template <class T, class D>
void LoadRowTyped(const T* __restrict data, int width, int channels, int y, int c, float* __restrict out, D decode) {
    // Channels are interleaved. With width 4 and 4 channels, row 2 of channel 1 starts at 2 * 4 *
    // 4 + 1 = 33, and its next texels are at 37 and 41.
    const T* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) +
                   static_cast<std::size_t>(c);
    for (int x = 0; x < width; ++x) out[x] = decode(row[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels)]);
}

// Coordinates this far out (or not finite) take the sampler's own path.
constexpr std::uint32_t kOrdinaryBits = std::bit_cast<std::uint32_t>(1.0e9f);

// Texels are sampled in blocks: first every tap's index and fraction (plain float and integer
// arithmetic, which the compiler vectorises), then the loads, then the blends.
//
// The values equal the per-texel sampler's to the bit. A coordinate p (in texels, minus 0.5) is
// clamped to [0, size − 1] before the split into texel and fraction: inside that range nothing
// changes, and outside it the sampler's two clamped taps are one edge texel, which blends to
// that texel's value whatever the fraction, as the clamped coordinate (fraction 0) does too.
constexpr int kBlock = 64;

// Where a block's taps sit: texel x of a stepped row, or point x of two arrays.
struct SteppedCoordinates {
    UvRow uv;
    Vector2 At(int x) const { return uv.At(x); }
};
struct PointCoordinates {
    const float* u;
    const float* v;
    Vector2 At(int x) const { return {u[x], v[x]}; }
};

// Channels c .. c + C − 1 into out[0 .. C − 1], sharing the taps' indices and fractions.
template <int C, class T, class D, class Coordinates>
void SampleTyped(const Texture& t, const T* __restrict data, int c, Coordinates at, int count, WrapMode wrap,
                 float* const* outs, D decode) {
    // The block path below is valid for Clamp only, because it finds neighbours by stopping at the
    // edge.
    if (wrap != WrapMode::Clamp) {
        for (int ch = 0; ch < C; ++ch)
            for (int x = 0; x < count; ++x) outs[ch][x] = SampleBilinearChannel(t, at.At(x), c + ch, wrap);
        return;
    }
    const int width = t.Width(), height = t.Height();
    // Texel offsets fit an int: textures hold at most 4097² · 4 channels.
    const int stride = t.Channels();
    const int rowSize = width * stride;
    const T* base = data + c;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float lastX = static_cast<float>(width - 1), lastY = static_cast<float>(height - 1);
    alignas(64) float px[kBlock], py[kBlock];
    alignas(64) int index[kBlock], right[kBlock], up[kBlock];
    // Raw values of the four taps for each sample: a at (x, y), b to its right, d one row up, and
    // e both right and up.
    alignas(64) T a[C][kBlock], b[C][kBlock], d[C][kBlock], e[C][kBlock];
    for (int start = 0; start < count; start += kBlock) {
        // A count of 150 runs as blocks of 64, 64 and 22.
        const int n = count - start < kBlock ? count - start : kBlock;
        if constexpr (std::is_same_v<Coordinates, SteppedCoordinates>) {
            for (int k = 0; k < n; ++k) {
                // Positions come from the index, not from adding the step repeatedly, so rounding
                // error does not build up along the row and iterations stay independent.
                const float s = static_cast<float>(start + k);
                px[k] = (at.uv.origin.x + s * at.uv.step.x) * fw - 0.5f;
                py[k] = (at.uv.origin.y + s * at.uv.step.y) * fh - 0.5f;
            }
        } else {
            for (int k = 0; k < n; ++k) {
                px[k] = at.u[start + k] * fw - 0.5f;
                py[k] = at.v[start + k] * fh - 0.5f;
            }
        }
        // |p| >= 1e9, infinities and NaNs all have larger magnitude bits than 1e9.
        std::uint32_t unusual = 0;
        for (int k = 0; k < n; ++k) {
            // The mask drops the sign bit, and for what remains the integer order of the bits
            // matches the order of the magnitudes, so one comparison covers both signs and the
            // non-finite values.
            unusual |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(px[k]) & 0x7fffffffu) >= kOrdinaryBits);
            unusual |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(py[k]) & 0x7fffffffu) >= kOrdinaryBits);
        }
        // One such coordinate sends the whole block through the slow path. This has to come before
        // the split below, where converting a NaN to int would be undefined.
        if (unusual) {
            for (int ch = 0; ch < C; ++ch)
                for (int k = 0; k < n; ++k) outs[ch][start + k] = SampleBilinearChannel(t, at.At(start + k), c + ch, wrap);
            continue;
        }
        for (int k = 0; k < n; ++k) {
            // With width 4, u = 0.5 gives p = 1.5, so texel 1 and fraction 0.5; u = 1 gives p =
            // 3.5, clamped to 3, so texel 3 and fraction 0.
            const float cx = std::min(std::max(px[k], 0.0f), lastX);
            const float cy = std::min(std::max(py[k], 0.0f), lastY);
            const int x = static_cast<int>(cx);  // cx, cy >= 0: truncation is floor
            const int y = static_cast<int>(cy);
            // From here on px and py hold the blend fractions, no longer positions.
            px[k] = cx - static_cast<float>(x);
            py[k] = cy - static_cast<float>(y);
            index[k] = y * rowSize + x * stride;
            // Offsets to the neighbouring taps, in elements of T. They are 0 in the last column
            // and row, so the tap repeats the edge texel and no load leaves the image.
            right[k] = x < width - 1 ? stride : 0;
            up[k] = y < height - 1 ? rowSize : 0;
        }
        for (int k = 0; k < n; ++k) {
            const T* p = base + index[k];
            for (int ch = 0; ch < C; ++ch) {
                a[ch][k] = p[ch];
                b[ch][k] = p[right[k] + ch];
                d[ch][k] = p[up[k] + ch];
                e[ch][k] = p[right[k] + up[k] + ch];
            }
        }
        // Blends along x in both rows, then along y. Taps 0 and 1 below, 1 and 1 above, with
        // fractions (0.25, 0.5), give low = 0.25, high = 1 and a result of 0.625.
        for (int ch = 0; ch < C; ++ch) {
            float* __restrict o = outs[ch] + start;
            for (int k = 0; k < n; ++k) {
                const float va = decode(a[ch][k]), vb = decode(b[ch][k]), vd = decode(d[ch][k]), ve = decode(e[ch][k]);
                const float low = va + (vb - va) * px[k];
                const float high = vd + (ve - vd) * px[k];
                o[k] = low + (high - low) * py[k];
            }
        }
    }
}

void Constant(float v, int count, float* out) {
    for (int x = 0; x < count; ++x) out[x] = v;
}

}  // namespace

void LoadRow(const Texture& t, int y, int c, float* out) {
    const int w = t.Width(), n = t.Channels();
    // A missing channel reads as 0, or 1 for alpha: a two-channel texture gives 0 for c = 2 and 1
    // for c = 3. Returning here also keeps the typed loader from reading into the next texel.
    if (c >= n) return Constant(c == 3 ? 1.0f : 0.0f, w, out);
    switch (EncodingOf(t.Format())) {
        case ChannelEncoding::UNorm8: return LoadRowTyped(t.DataU8(), w, n, y, c, out, Decode8{});
        case ChannelEncoding::UNorm16: return LoadRowTyped(t.DataU16(), w, n, y, c, out, Decode16{});
        // Half floats are stored as 16-bit integers, so only the decoder differs from the UNorm16
        // case.
        case ChannelEncoding::Half: return LoadRowTyped(t.DataU16(), w, n, y, c, out, DecodeHalf{});
        case ChannelEncoding::Float: return LoadRowTyped(t.DataF32(), w, n, y, c, out, DecodeFloat{});
    }
}

namespace {

// Here channels is both the number of components decoded and the stride between texels, so it must
// match the texture's layout and not exceed the four components of a Vector4.
template <class T, class D>
void LoadTexelRowTyped(const T* __restrict data, int width, int channels, int y, Vector4* __restrict out, D decode) {
    const T* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const Vector4 missing{0.0f, 0.0f, 0.0f, 1.0f};
    for (int x = 0; x < width; ++x) {
        // Starts from the defaults, so a texel with two channels (r, g) comes out as (r, g, 0, 1).
        Vector4 v = missing;
        for (int c = 0; c < channels; ++c) v[c] = decode(row[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
        out[x] = v;
    }
}

}  // namespace

void LoadTexelRow(const Texture& t, int y, Vector4* out) {
    const int w = t.Width(), n = std::min(t.Channels(), 4);
    switch (EncodingOf(t.Format())) {
        case ChannelEncoding::UNorm8: return LoadTexelRowTyped(t.DataU8(), w, n, y, out, Decode8{});
        case ChannelEncoding::UNorm16: return LoadTexelRowTyped(t.DataU16(), w, n, y, out, Decode16{});
        case ChannelEncoding::Half: return LoadTexelRowTyped(t.DataU16(), w, n, y, out, DecodeHalf{});
        case ChannelEncoding::Float: return LoadTexelRowTyped(t.DataF32(), w, n, y, out, DecodeFloat{});
    }
}

namespace {

// C is fixed at compile time so the per-channel loops have a constant length. Channels c to c + C
// - 1 must exist in the texture; callers check this.
template <int C, class Coordinates>
void SampleBilinear(const Texture& t, int c, Coordinates at, int count, WrapMode wrap, float* const* outs) {
    switch (EncodingOf(t.Format())) {
        case ChannelEncoding::UNorm8: return SampleTyped<C>(t, t.DataU8(), c, at, count, wrap, outs, Decode8{});
        case ChannelEncoding::UNorm16: return SampleTyped<C>(t, t.DataU16(), c, at, count, wrap, outs, Decode16{});
        case ChannelEncoding::Half: return SampleTyped<C>(t, t.DataU16(), c, at, count, wrap, outs, DecodeHalf{});
        case ChannelEncoding::Float: return SampleTyped<C>(t, t.DataF32(), c, at, count, wrap, outs, DecodeFloat{});
    }
}

// Handles a channel the texture lacks before any texel access, with the same defaults as LoadRow.
template <class Coordinates>
void SampleBilinearOne(const Texture& t, int c, Coordinates at, int count, WrapMode wrap, float* out) {
    if (c >= t.Channels()) return Constant(c == 3 ? 1.0f : 0.0f, count, out);
    SampleBilinear<1>(t, c, at, count, wrap, &out);
}

}  // namespace

void SampleBilinearRow(const Texture& t, int c, UvRow uv, int count, WrapMode wrap, float* out) {
    SampleBilinearOne(t, c, SteppedCoordinates{uv}, count, wrap, out);
}

void SampleBilinearRowChannels(const Texture& t, int first, int channels, UvRow uv, int count, WrapMode wrap,
                               float* const* out) {
    const SteppedCoordinates at{uv};
    // Sharing the tap positions needs the whole range to exist. Asking a two-channel texture for 4
    // channels from 0 falls to the loop below, which samples channels 0 and 1 and fills the others
    // with 0 and 1.
    if (first + channels <= t.Channels()) {
        switch (channels) {
            case 2: return SampleBilinear<2>(t, first, at, count, wrap, out);
            case 3: return SampleBilinear<3>(t, first, at, count, wrap, out);
            case 4: return SampleBilinear<4>(t, first, at, count, wrap, out);
            default: break;
        }
    }
    for (int k = 0; k < channels; ++k) SampleBilinearOne(t, first + k, at, count, wrap, out[k]);
}

// u and v must each hold count values; sample x is taken at (u[x], v[x]).
void SampleBilinearPoints(const Texture& t, int c, const float* u, const float* v, int count, WrapMode wrap, float* out) {
    SampleBilinearOne(t, c, PointCoordinates{u, v}, count, wrap, out);
}

// Follows the texture's own filter and wrap settings, unlike the bilinear functions above, which
// take the wrap mode as an argument and ignore the filter. Filters other than bilinear go point by
// point through SampleChannel.
void SampleRow(const Texture& t, int c, UvRow uv, int count, float* out) {
    if (t.Filter() == FilterMode::Bilinear) return SampleBilinearRow(t, c, uv, count, t.Wrap(), out);
    for (int x = 0; x < count; ++x) out[x] = SampleChannel(t, uv.At(x), c);
}

}  // namespace engine
