#pragma once
// The glyphs of a TrueType font rasterised once into a single-channel atlas (printable ASCII,
// Latin-1 and Latin Extended-A, so Turkish labels draw too), and the metrics to lay text out.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Offsets from the pen on the baseline, y growing downwards, in atlas pixels; texture
// coordinates as fractions of the atlas.
struct GlyphQuad {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
};

class FontAtlas {
public:
    // False with the reason (naming the file) when the font cannot be read or packed.
    bool Load(const std::filesystem::path& ttf, float pixelHeight, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // negative: below the baseline
    float lineHeight() const { return ascent_ - descent_ + lineGap_; }

    // The quad of a code point with the pen at x (baseline at 0), and the pen's advance. Code
    // points outside the atlas draw as '?'.
    float Glyph(std::uint32_t codePoint, float penX, GlyphQuad& quad) const;
    float Advance(std::uint32_t codePoint) const;
    // The width of one line (up to a '\n' or the end) in atlas pixels.
    float LineWidth(std::string_view text) const;

private:
    struct Packed {
        std::uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance, xoff2, yoff2;
    };
    const Packed& Find(std::uint32_t codePoint) const;

    int width_ = 0, height_ = 0;
    float pixelHeight_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<Packed> glyphs_;  // the ranges below, one after the other
};

// Decodes the UTF-8 code point at `i` and moves past it; a malformed byte reads as '?'.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i);

// DejaVu Sans from Debian's fonts-dejavu-core, or empty when it is not installed.
std::filesystem::path DefaultFontFile();

}  // namespace engine
