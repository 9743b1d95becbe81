/*
 * Stores texels in one of three typed arrays chosen by the format's encoding, with each mip level
 * held as a separate Texture. Reinitialise sets up the arrays and the chain; stores quantise
 * floats into codes, while the byte functions move codes unchanged. Texel, span, byte and region
 * writes touch this level only, so GenerateMips must follow them to refresh the chain, whereas
 * Fill and ZeroFill cover the levels themselves. The knownZero_ flag lets ZeroFill skip a level,
 * so it must never stay true over non-zero data.
 */
#include "engine/gpu/texture.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace engine {

static_assert(std::endian::native == std::endian::little,
              "raw texel bytes are little-endian; a big-endian host needs byte swaps here");

Texture::Texture(const TextureDesc& desc, std::string name) : name_(std::move(name)) { Reinitialise(desc); }

// Discards all texels and destroys the old mip levels, so references obtained from MipLevel dangle
// afterwards.
void Texture::Reinitialise(const TextureDesc& desc) {
    desc_ = desc;
    // A degenerate size becomes 1 texel so that every load and store stays in bounds.
    desc_.width = std::max(1, desc.width);
    desc_.height = std::max(1, desc.height);
    channels_ = ChannelCount(desc_.format);
    // The first factor is widened so the whole product is computed in size_t and does not overflow
    // int.
    const std::size_t n = static_cast<std::size_t>(desc_.width) * desc_.height * channels_;
    // All three arrays are emptied so that just the one for the new format gets data; RawBytes
    // finds the storage by looking for the non-empty one.
    u8_.clear();
    u16_.clear();
    f32_.clear();
    switch (EncodingOf(desc_.format)) {
        case ChannelEncoding::UNorm8: u8_.assign(n, 0); break;
        case ChannelEncoding::UNorm16: case ChannelEncoding::Half: u16_.assign(n, 0); break;
        case ChannelEncoding::Float: f32_.assign(n, 0.0f); break;
    }
    knownZero_.store(true, std::memory_order_relaxed);
    mips_.clear();
    if (desc_.mips) {
        TextureDesc level = desc_;
        // Levels are Textures too; with mips left on, each would build a chain of its own.
        level.mips = false;
        // Each side halves, rounding down, and stops at 1: an 8 x 2 texture gets levels 4 x 1, 2 x
        // 1 and 1 x 1.
        while (level.width > 1 || level.height > 1) {
            level.width = std::max(1, level.width / 2);
            level.height = std::max(1, level.height / 2);
            mips_.push_back(std::make_unique<Texture>(level));
        }
    }
}

const Texture& Texture::MipLevel(int level) const {
    if (level <= 0 || mips_.empty()) return *this;
    // Level 1 sits at mips_[0], hence the last - 1; requests past the chain get its final level.
    return *mips_[static_cast<std::size_t>(std::min(level, MipCount() - 1) - 1)];
}

namespace {

// One level from the one above it: the mean of each 2 x 2 block, indices clamped.
template <class T, class Mean>
void Downsample(const T* __restrict from, int fw, int fh, T* __restrict to, int tw, int th, int channels, Mean mean) {
    const auto at = [&](int x, int y, int c) {
        return from[(static_cast<std::size_t>(y) * static_cast<std::size_t>(fw) + static_cast<std::size_t>(x)) *
                        static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    };
    for (int j = 0; j < th; ++j) {
        // Clamping matters once a side has shrunk to 1: both rows are then row 0, which is
        // averaged with itself. For an odd side such as 5 rows into 2, rows 0 to 3 are read and
        // row 4 has no part.
        const int y0 = std::min(2 * j, fh - 1), y1 = std::min(2 * j + 1, fh - 1);
        for (int i = 0; i < tw; ++i) {
            const int x0 = std::min(2 * i, fw - 1), x1 = std::min(2 * i + 1, fw - 1);
            T* out = to + (static_cast<std::size_t>(j) * static_cast<std::size_t>(tw) + static_cast<std::size_t>(i)) *
                              static_cast<std::size_t>(channels);
            for (int c = 0; c < channels; ++c) out[c] = mean(at(x0, y0, c), at(x1, y0, c), at(x0, y1, c), at(x1, y1, c));
        }
    }
}

}  // namespace

void Texture::GenerateMips() {
    const Texture* above = this;
    // Levels must be built from largest to smallest, since each one reads the level just finished.
    for (std::unique_ptr<Texture>& level : mips_) {
        const int fw = above->Width(), fh = above->Height(), tw = level->Width(), th = level->Height();
        switch (EncodingOf(desc_.format)) {
            case ChannelEncoding::UNorm8:
                Downsample(above->u8_.data(), fw, fh, level->u8_.data(), tw, th, channels_,
                           [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
                               // The codes are averaged as integers, summed in int so four bytes
                               // cannot overflow. Adding 2 rounds to nearest, halves up: 1, 2, 2,
                               // 2 gives 9 >> 2 = 2.
                               return static_cast<std::uint8_t>((a + b + c + d + 2) >> 2);
                           });
                break;
            case ChannelEncoding::UNorm16:
                Downsample(above->u16_.data(), fw, fh, level->u16_.data(), tw, th, channels_,
                           [](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
                               return static_cast<std::uint16_t>((a + b + c + d + 2) >> 2);
                           });
                break;
            case ChannelEncoding::Half:
                Downsample(above->u16_.data(), fw, fh, level->u16_.data(), tw, th, channels_,
                           [](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
                               // Half bit patterns are not linear in value, so they are decoded,
                               // averaged and encoded again.
                               return FloatToHalf(((HalfToFloat(a) + HalfToFloat(b)) + (HalfToFloat(c) + HalfToFloat(d))) * 0.25f);
                           });
                break;
            case ChannelEncoding::Float:
                Downsample(above->f32_.data(), fw, fh, level->f32_.data(), tw, th, channels_,
                           [](float a, float b, float c, float d) { return ((a + b) + (c + d)) * 0.25f; });
                break;
        }
        // Downsample writes the arrays directly, past MarkWritten, so this store is what keeps the
        // level's flag in step with its data.
        level->knownZero_.store(KnownZero(), std::memory_order_relaxed);  // zeros average to zeros
        above = level.get();
    }
}

Vector4 Texture::Load(int x, int y) const {
    return {LoadChannel(x, y, 0), LoadChannel(x, y, 1), LoadChannel(x, y, 2), LoadChannel(x, y, 3)};
}

void Texture::StoreChannel(int x, int y, int c, float value) {
    // Channels the format lacks are dropped; writing them would hit the next texel.
    if (c >= channels_) return;
    MarkWritten();
    // Texel (1, 2) at width 4 with 2 channels, c = 1, is element (2 * 4 + 1) * 2 + 1 = 19. The
    // caller keeps x and y inside the texture.
    const std::size_t i = (static_cast<std::size_t>(y) * desc_.width + x) * channels_ + c;
    switch (EncodingOf(desc_.format)) {
        case ChannelEncoding::UNorm8: u8_[i] = EncodeUNorm8(value); break;
        case ChannelEncoding::UNorm16: u16_[i] = EncodeUNorm16(value); break;
        case ChannelEncoding::Half: u16_[i] = FloatToHalf(value); break;
        case ChannelEncoding::Float: f32_[i] = value; break;
    }
}

void Texture::Store(int x, int y, Vector4 value) {
    for (int c = 0; c < channels_; ++c) StoreChannel(x, y, c, value[c]);
}

namespace {

void EncodeU8(const float* __restrict in, std::uint8_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = EncodeUNorm8(in[i]);
}
void EncodeU16(const float* __restrict in, std::uint16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = EncodeUNorm16(in[i]);
}
void EncodeHalf(const float* __restrict in, std::uint16_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = FloatToHalf(in[i]);
}

}  // namespace

// Values are packed as count texels of channels_ floats each. Rows are contiguous, so a span may
// run on into the next row, but it must end inside the texture. The encoding is chosen once for
// the span, not per value.
void Texture::StoreSpan(int x, int y, int count, const float* values) {
    MarkWritten();
    const std::size_t first = (static_cast<std::size_t>(y) * desc_.width + x) * channels_;
    const std::size_t n = static_cast<std::size_t>(count) * channels_;
    switch (EncodingOf(desc_.format)) {
        case ChannelEncoding::UNorm8: EncodeU8(values, u8_.data() + first, n); break;
        case ChannelEncoding::UNorm16: EncodeU16(values, u16_.data() + first, n); break;
        case ChannelEncoding::Half: EncodeHalf(values, u16_.data() + first, n); break;
        case ChannelEncoding::Float: std::memcpy(f32_.data() + first, values, n * sizeof(float)); break;
    }
}

void Texture::StoreRow(int y, const float* values) { StoreSpan(0, y, desc_.width, values); }

namespace {

// Repeats the first texel's `channels` values over the whole array.
template <class T>
void RepeatFirstTexel(std::vector<T>& data, int channels) {
    const std::size_t n = static_cast<std::size_t>(channels);
    if (n == 1) {
        // Relies on at least one texel being present, which the minimum size of 1 guarantees.
        std::fill(data.begin() + 1, data.end(), data[0]);
        return;
    }
    // Doubling block copies: log2(texels) large copies instead of one small copy a texel.
    for (std::size_t done = n; done < data.size();) {
        // The step never exceeds what is already filled, so source and destination cannot overlap
        // and memcpy is allowed. Five texels of 4 channels grow 4, 8, 16, 20, the last step cut to
        // 4.
        const std::size_t step = std::min(done, data.size() - done);
        std::memcpy(data.data() + done, data.data(), step * sizeof(T));
        done += step;
    }
}

}  // namespace

void Texture::Fill(Vector4 value) {
    // Quantised once, then repeated: the same codes a store into every texel gives.
    if (desc_.width <= 0 || desc_.height <= 0) return;
    Store(0, 0, value);
    switch (EncodingOf(desc_.format)) {
        case ChannelEncoding::UNorm8: RepeatFirstTexel(u8_, channels_); break;
        case ChannelEncoding::UNorm16:
        case ChannelEncoding::Half: RepeatFirstTexel(u16_, channels_); break;
        case ChannelEncoding::Float: RepeatFirstTexel(f32_, channels_); break;
    }
    const std::byte* first = RawBytes();
    // Must come after Store, which clears the flag. It looks at the stored codes, not at value: a
    // small number that quantises to 0 counts as zero, while -0.0f in a float format does not,
    // because of its sign bit. One texel speaks for all of them here.
    knownZero_.store(std::all_of(first, first + BytesPerTexel(desc_.format), [](std::byte b) { return b == std::byte{0}; }),
                     std::memory_order_relaxed);
    for (std::unique_ptr<Texture>& level : mips_) level->Fill(value);
}

void Texture::ZeroFill() {
    // Every write clears the flag, so a level still known to be zero needs no fill (a pooled
    // texture handed back unwritten, or written only with zeros through Fill).
    if (!KnownZero()) {
        // Two of the three arrays are empty, so their fills do nothing.
        std::fill(u8_.begin(), u8_.end(), std::uint8_t{0});
        std::fill(u16_.begin(), u16_.end(), std::uint16_t{0});
        std::fill(f32_.begin(), f32_.end(), 0.0f);
        knownZero_.store(true, std::memory_order_relaxed);
    }
    // Outside the test because each level has its own flag: a zero base can sit above levels that
    // were written.
    for (std::unique_ptr<Texture>& level : mips_) level->ZeroFill();
}

std::size_t Texture::ByteSize() const {
    // Counts this level alone, without the mip chain.
    return static_cast<std::size_t>(desc_.width) * desc_.height * BytesPerTexel(desc_.format);
}

void Texture::CopyBytesTo(std::span<std::byte> out) const {
    // A short span receives only the leading bytes; in a longer one the rest is left untouched.
    const std::size_t n = std::min(out.size(), ByteSize());
    std::memcpy(out.data(), RawBytes(), n);
}

bool Texture::SetBytes(std::span<const std::byte> bytes) {
    // On a size mismatch nothing changes, the zero flag included.
    if (bytes.size() != ByteSize()) return false;
    MarkWritten();
    std::memcpy(RawBytes(), bytes.data(), bytes.size());
    return true;
}

void Texture::CopyRegionFrom(const Texture& src, int srcX, int srcY, int w, int h, int dstX, int dstY) {
    // Both offsets use this texture's channel count and bytes per channel, so src must have the
    // same texel layout. The block must lie inside both textures.
    const std::size_t bpc = static_cast<std::size_t>(BytesPerChannel(EncodingOf(desc_.format)));
    const std::size_t rowBytes = static_cast<std::size_t>(w) * channels_ * bpc;
    const std::byte* from = src.RawBytes();
    std::byte* to = RawBytes();
    MarkWritten();
    // Within one texture, copy rows top-down when the destination lies above the source so
    // that an overlapping block is read before it is overwritten.
    const bool reverse = &src == this && dstY > srcY;
    for (int i = 0; i < h; ++i) {
        // Moving 3 rows from y = 0 to y = 1 copies rows 2, 1, 0; going forwards, row 1 would be
        // overwritten before it was read.
        const int row = reverse ? h - 1 - i : i;
        const std::size_t s = (static_cast<std::size_t>(srcY + row) * src.desc_.width + srcX) * channels_ * bpc;
        const std::size_t d = (static_cast<std::size_t>(dstY + row) * desc_.width + dstX) * channels_ * bpc;
        std::memmove(to + d, from + s, rowBytes);  // memmove: a texture may copy within itself
    }
}

const std::byte* Texture::RawBytes() const {
    if (!u8_.empty()) return reinterpret_cast<const std::byte*>(u8_.data());
    if (!u16_.empty()) return reinterpret_cast<const std::byte*>(u16_.data());
    return reinterpret_cast<const std::byte*>(f32_.data());
}

// as_const selects the const overload; without it this function would call itself forever. Casting
// const away is valid because this object is not const here.
std::byte* Texture::RawBytes() { return const_cast<std::byte*>(std::as_const(*this).RawBytes()); }

}  // namespace engine
