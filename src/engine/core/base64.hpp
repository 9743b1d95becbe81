#pragma once
// Base64 text (the standard alphabet with '=' padding) for raw bytes saved in JSON files, such
// as paint masks and copied terrain pieces.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string EncodeBase64(std::span<const std::byte> raw);
// Empty when the text is not base64 (a wrong length, a foreign character, misplaced padding).
std::optional<std::vector<std::byte>> DecodeBase64(std::string_view text);

}  // namespace engine
