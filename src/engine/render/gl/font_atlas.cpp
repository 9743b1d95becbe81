/*
 * Rasterises a fixed set of characters from a TrueType file into one square single-channel
 * picture, then answers layout questions from the metrics kept beside it. Loading has to succeed
 * before any glyph is looked up, since lookups index the stored glyph list directly. Text is
 * walked as UTF-8 one code point at a time, and both malformed bytes and characters outside the
 * set end up as a question mark.
 */
#include "engine/render/gl/font_atlas.hpp"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Half-open: covers first up to first + count - 1, so {32, 95} is 32 to 126 and {160, 224} is 160
// to 383. Packing and lookup both walk the ranges in this order.
struct Range {
    std::uint32_t first, count;
};
constexpr Range kRanges[] = {{32, 95}, {160, 224}};  // ASCII; Latin-1 and Latin Extended-A

}  // namespace

// The first path that exists wins; an empty result lets the caller go on without text.
std::filesystem::path DefaultFontFile() {
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

bool FontAtlas::Load(const std::filesystem::path& ttf, float pixelHeight, std::string& error) {
    std::ifstream in(ttf, std::ios::binary);
    if (!in) {
        error = ttf.string() + ": cannot read the font";
        return false;
    }
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = ttf.string() + ": not a TrueType font";
        return false;
    }
    // One slot for each code point of the ranges, 95 + 224 = 319, filled range after range.
    int total = 0;
    for (const Range& r : kRanges) total += static_cast<int>(r.count);
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(total));
    // Tries 512, 1024, 2048 and 4096 pixels a side and keeps the first square everything fits in.
    // Each try starts from a blank picture and overwrites the packed glyphs of the last.
    for (int side = 512; side <= 4096; side *= 2) {
        pixels_.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
        stbtt_pack_context pc;
        // Rows are tightly packed (stride 0), with one pixel of padding between glyphs so that
        // filtering does not pick up a neighbour.
        if (!stbtt_PackBegin(&pc, pixels_.data(), side, side, 0, 1, nullptr)) break;
        bool ok = true;
        int offset = 0;
        for (const Range& r : kRanges) {
            // After one range fails the next is not attempted, since this size is given up anyway.
            ok = ok && stbtt_PackFontRange(&pc, data.data(), 0, pixelHeight, static_cast<int>(r.first),
                                           static_cast<int>(r.count), packed.data() + offset);
            offset += static_cast<int>(r.count);
        }
        stbtt_PackEnd(&pc);
        if (!ok) continue;
        width_ = height_ = side;
        pixelHeight_ = pixelHeight;
        // Font units to pixels, scaled so that ascent minus descent equals pixelHeight.
        const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        ascent_ = static_cast<float>(ascent) * scale;
        descent_ = static_cast<float>(descent) * scale;
        lineGap_ = static_cast<float>(gap) * scale;
        glyphs_.clear();
        for (const stbtt_packedchar& p : packed)
            glyphs_.push_back({p.x0, p.y0, p.x1, p.y1, p.xoff, p.yoff, p.xadvance, p.xoff2, p.yoff2});
        return true;
    }
    pixels_.clear();
    error = ttf.string() + ": the glyphs do not fit an atlas";
    return false;
}

const FontAtlas::Packed& FontAtlas::Find(std::uint32_t codePoint) const {
    std::size_t offset = 0;
    for (const Range& r : kRanges) {
        // For U+00E9 (233) the first range is passed, leaving offset 95, and the index is 95 +
        // (233 - 160) = 168.
        if (codePoint >= r.first && codePoint < r.first + r.count) return glyphs_[offset + (codePoint - r.first)];
        offset += r.count;
    }
    // '?' is 63, so this is entry 31 of the first range, which must go on containing it.
    return glyphs_['?' - kRanges[0].first];
}

float FontAtlas::Glyph(std::uint32_t codePoint, float penX, GlyphQuad& q) const {
    const Packed& g = Find(codePoint);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    q.x0 = penX + g.xoff;
    q.y0 = g.yoff;
    q.x1 = penX + g.xoff2;
    q.y1 = g.yoff2;
    // Atlas pixels to fractions: a glyph starting at x = 128 in a 512 wide atlas gets s0 = 0.25.
    q.s0 = static_cast<float>(g.x0) / w;
    q.t0 = static_cast<float>(g.y0) / h;
    q.s1 = static_cast<float>(g.x1) / w;
    q.t1 = static_cast<float>(g.y1) / h;
    return g.xadvance;
}

float FontAtlas::Advance(std::uint32_t codePoint) const { return Find(codePoint).xadvance; }

float FontAtlas::LineWidth(std::string_view text) const {
    float w = 0;
    // No increment in the loop header: NextCodePoint moves i past at least one byte each time.
    // Widths are plain sums of advances, without kerning.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\n') break;
        w += Advance(NextCodePoint(text, i));
    }
    return w;
}

// The index must lie inside the text on entry.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        // The lead byte tells how many bytes follow and holds the top bits. C5 9F gives 0x05, then
        // (0x05 << 6) | 0x1F = 0x15F.
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A continuation byte without a lead, or a byte that cannot start a sequence.
        ++i;
        return '?';
    }
    // The sequence runs past the end of the text: the rest is consumed as a single '?'.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        i = text.size();
        return '?';
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<std::size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh
            // next time.
            ++i;
            return '?';
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace engine
