#pragma once
// The trees of a composed tile as CSV, one instance a line, for `rivlo compose`.
#include <filesystem>
#include <string>

namespace engine {
class TerrainTile;
}

namespace rivlo {

// Header "x,y,z,prototype,widthScale,heightScale,rotation": world position in metres, the index
// into the tile's tree prototypes, scales and rotation (radians). False with `error` naming the
// file when it cannot be written.
bool WriteTreeCsv(const std::filesystem::path& file, const engine::TerrainTile& tile, std::string& error);

}  // namespace rivlo
