#pragma once
// A hand-painted mask: a square single-channel 16-bit image, saved as its raw texels and
// unpacked into a texture when a stamp first needs it. Painting and smoothing are brush
// strokes of an editing tool; composition only unpacks.
//
// Saved form: `bytes` holds the texels row after row (y = 0 first), two bytes each,
// little-endian, size × size × 2 bytes in all, written in scene files as base64 text. Saved
// bytes of another length (or text that is not base64) reset the mask to full (all 1).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/core/built_texture.hpp"

namespace engine {
class GpuDevice;
}

namespace rivlo {

struct PaintMask {
    static constexpr const char* kTypeName = "PaintMask";

    enum class Size { k64 = 64, k128 = 128, k256 = 256, k512 = 512, k1024 = 1024 };
    enum class UpdateMode { EveryChange = 0, EndStroke = 1 };

    BuiltTexture texture;  // built by Unpack, never saved
    std::string bytes;     // the saved mask, base64 (see above)
    Size size = Size::k256;
    bool painting = false;                            // editor state
    UpdateMode updateMode = UpdateMode::EveryChange;  // editor state

    static void Reflect(engine::Reflector<PaintMask>& r);

    int Width() const { return static_cast<int>(size); }

    // Destroys the texture; texture and saved bytes become none.
    void Clear();
    // Resamples the mask to a new size through a pooled render texture of the device.
    void Resize(engine::GpuDevice& gpu, Size newSize);
    // Every texel = val; saved.
    void Fill(float val);
    // Builds the texture (size², R16, linear, clamp, no mips) from the saved bytes, or a full
    // mask when they do not fit the size.
    void Unpack();
    // Saves the texture's texels into `bytes`.
    void Pack();

    // Brush strokes at (x, y) in 0 … 1 of the mask. Paint moves the texels toward targetValue;
    // its brush size is given for a 512-texel mask (scaled to this one). Smooth blurs toward
    // the neighbourhood average; its brush size is a radius in texels. Both save afterwards.
    void Paint(float x, float y, float brushSize, float brushFalloff, float brushFlow,
               float targetValue, float deltaTime);
    void Smooth(float x, float y, float brushSize, float brushFalloff, float brushFlow,
                float targetValue, float deltaTime);

    // The saved texels as raw bytes (empty when `bytes` is not base64), and the reverse.
    std::vector<std::byte> DecodeBytes() const;
    void EncodeBytes(std::span<const std::byte> raw);
};

std::span<const engine::EnumEntry> EnumEntries(PaintMask::Size*);
std::span<const engine::EnumEntry> EnumEntries(PaintMask::UpdateMode*);

}  // namespace rivlo
