#pragma once
// A 2-D image typed by its format. Every store quantises as the format would; loads return
// floats. Texel (0, 0) is the first texel of the first row; rows run from y = 0 up, packed.
// A channel the format lacks reads as 0 (colour) or 1 (alpha).
//
// A descriptor with `mips` gives the texture a chain of smaller levels: level k is
// max(1, width >> k) x max(1, height >> k), down to 1 x 1. Level k + 1 texel (i, j) is the mean
// of level k's texels 2i..2i+1 x 2j..2j+1 (indices clamped to the level), stored as the format
// stores (UNorm codes: (a + b + c + d + 2) >> 2, exact). GenerateMips() rebuilds the chain from
// level 0; the device calls it after every write to level 0 it makes.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/gpu/half.hpp"
#include "engine/gpu/texture_desc.hpp"

namespace engine {

class Texture {
public:
    Texture(const TextureDesc& desc, std::string name = {});
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const TextureDesc& Desc() const { return desc_; }
    int Width() const { return desc_.width; }
    int Height() const { return desc_.height; }
    TextureFormat Format() const { return desc_.format; }
    int Channels() const { return channels_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string_view name) { name_.assign(name); }

    WrapMode Wrap() const { return wrap_; }
    void SetWrap(WrapMode w) { wrap_ = w; }
    FilterMode Filter() const { return filter_; }
    void SetFilter(FilterMode f) { filter_ = f; }
    // Bilinear and clamp, the state of a fresh or freshly acquired texture.
    void ResetSamplerState() { wrap_ = WrapMode::Clamp; filter_ = FilterMode::Bilinear; }

    // Channel c (0..3) of texel (x, y); the caller keeps x, y inside the texture.
    float LoadChannel(int x, int y, int c) const {
        if (c >= channels_) return c == 3 ? 1.0f : 0.0f;
        const std::size_t i = (static_cast<std::size_t>(y) * desc_.width + x) * channels_ + c;
        switch (EncodingOf(desc_.format)) {
            case ChannelEncoding::UNorm8: return DecodeUNorm8(u8_[i]);
            case ChannelEncoding::UNorm16: return DecodeUNorm16(u16_[i]);
            case ChannelEncoding::Half: return HalfToFloat(u16_[i]);
            case ChannelEncoding::Float: return f32_[i];
        }
        return 0.0f;
    }
    Vector4 Load(int x, int y) const;
    // Quantised store of the channels the format has.
    void Store(int x, int y, Vector4 value);
    void StoreChannel(int x, int y, int c, float value);
    // Quantised store of one row from packed floats (Channels() per texel, Width() texels).
    void StoreRow(int y, const float* values);
    // Quantised store of `count` texels from (x, y) on, packed floats.
    void StoreSpan(int x, int y, int count, const float* values);

    void Fill(Vector4 value);
    // Zeroes every level.
    void ZeroFill();

    // True when every texel is known to hold zero codes: fresh, zero-filled or
    // filled with a value that stores as zero, and not written since. False says nothing.
    // Lets a kernel skip reading a mask that nothing has drawn into yet.
    bool KnownZero() const { return knownZero_.load(std::memory_order_relaxed); }

    // Levels of the chain, 1 without mips; level 0 is this texture itself.
    int MipCount() const { return 1 + static_cast<int>(mips_.size()); }
    const Texture& MipLevel(int level) const;
    void GenerateMips();

    // Raw texel bytes in the format's layout (little-endian 16-bit and 32-bit channels).
    std::size_t ByteSize() const;
    std::span<const std::byte> Bytes() const { return {RawBytes(), ByteSize()}; }
    void CopyBytesTo(std::span<std::byte> out) const;    // out must hold ByteSize() bytes
    bool SetBytes(std::span<const std::byte> bytes);     // false (unchanged) on a size mismatch
    // Exact copy of a w x h block; both textures share a format; the caller checks bounds.
    void CopyRegionFrom(const Texture& src, int srcX, int srcY, int w, int h, int dstX, int dstY);

    // Typed storage for fast kernels: one array per encoding, the others empty.
    const std::uint8_t* DataU8() const { return u8_.data(); }
    const std::uint16_t* DataU16() const { return u16_.data(); }
    const float* DataF32() const { return f32_.data(); }

protected:
    void Reinitialise(const TextureDesc& desc);

private:
    const std::byte* RawBytes() const;
    std::byte* RawBytes();
    // Every write calls this; rows are stored from many threads at once.
    void MarkWritten() {
        if (knownZero_.load(std::memory_order_relaxed)) knownZero_.store(false, std::memory_order_relaxed);
    }

    TextureDesc desc_;
    int channels_ = 1;
    std::string name_;
    WrapMode wrap_ = WrapMode::Clamp;
    FilterMode filter_ = FilterMode::Bilinear;
    std::vector<std::uint8_t> u8_;
    std::vector<std::uint16_t> u16_;
    std::vector<float> f32_;
    std::vector<std::unique_ptr<Texture>> mips_;  // levels 1 .. MipCount() - 1
    std::atomic<bool> knownZero_{true};
};

}  // namespace engine
