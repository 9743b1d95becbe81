#pragma once
// Writes a model as a binary glTF 2.0 file (.glb), the inverse of ReadModelFile: nodes with
// their poses and meshes, one primitive per sub-mesh with its material (base colour, metallic,
// roughness, base colour texture), the images as embedded PNGs. Tools make art with it.
// The same model always gives the same bytes. The file is written to a temporary name beside
// it and renamed, so a failed write leaves no partial file; missing folders are made.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Model;

// The file's bytes, or empty with the reason in `error`.
std::vector<std::uint8_t> EncodeModelGlb(const Model& model, std::string& error);
bool WriteModelFile(const Model& model, const std::filesystem::path& file, std::string& error);

}  // namespace engine
