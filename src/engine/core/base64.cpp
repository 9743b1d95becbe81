/*
 * Converts bytes to base64 text and back, three bytes to four characters at a time. Both
 * directions pack a group into a 24-bit integer, first byte highest, and cut it into 6-bit or
 * 8-bit pieces. Decoding stops at the first bad character and returns no partial result.
 */
#include "engine/core/base64.hpp"

#include <algorithm>

namespace engine {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string EncodeBase64(std::span<const std::byte> raw) {
    std::string text;
    // Rounds up to whole groups: 4 bytes make (4 + 2) / 3 = 2 groups, so 8 characters.
    text.reserve((raw.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < raw.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, raw.size() - i);
        unsigned triple = static_cast<unsigned>(raw[i]) << 16;
        if (n > 1) triple |= static_cast<unsigned>(raw[i + 1]) << 8;
        if (n > 2) triple |= static_cast<unsigned>(raw[i + 2]);
        // A lone byte 0x4D gives the triple 0x4D0000, whose top pieces are 19 and 16, so the text
        // is "TQ==".
        text += kBase64[triple >> 18 & 63];
        text += kBase64[triple >> 12 & 63];
        text += n > 1 ? kBase64[triple >> 6 & 63] : '=';
        text += n > 2 ? kBase64[triple & 63] : '=';
    }
    return text;
}

std::optional<std::vector<std::byte>> DecodeBase64(std::string_view text) {
    std::vector<std::byte> out;
    // Empty text passes this test and decodes to an empty vector, which is distinct from nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        // Only the last group may end in padding: "xx==" or "xxx=".
        int padding = 0;
        if (i + 4 == text.size() && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
        unsigned triple = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padding positions count as zero bits. An '=' anywhere else reaches Base64Value, gets
            // -1 and refuses the text.
            const int v = k < 4 - static_cast<std::size_t>(padding) ? Base64Value(text[i + k]) : 0;
            if (v < 0) return std::nullopt;
            triple = triple << 6 | static_cast<unsigned>(v);
        }
        out.push_back(static_cast<std::byte>(triple >> 16));
        if (padding < 2) out.push_back(static_cast<std::byte>(triple >> 8 & 0xFF));
        if (padding < 1) out.push_back(static_cast<std::byte>(triple & 0xFF));
    }
    return out;
}

}  // namespace engine
