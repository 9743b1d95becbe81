#pragma once
// Writes a mesh as a Wavefront OBJ file, for looking at generated geometry in a viewer:
// positions, texture coordinates and normals (when they match the vertex count) and faces.
// The file is written to a temporary name beside it and renamed, so a failed write leaves no
// partial file.
#include <filesystem>
#include <string>

namespace engine {

class Mesh;

bool WriteMeshObj(const Mesh& mesh, const std::filesystem::path& file, std::string& error);

}  // namespace engine
