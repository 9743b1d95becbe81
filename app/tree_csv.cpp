/*
 * Writes a header and then a row for each tree of the tile, so a tile without trees gives the
 * header alone.
 */
#include "tree_csv.hpp"

#include <cstdio>
#include <fstream>

#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

bool WriteTreeCsv(const std::filesystem::path& file, const engine::TerrainTile& tile, std::string& error) {
    std::ofstream out(file);
    out << "x,y,z,prototype,widthScale,heightScale,rotation\n";
    const engine::Vector3 corner = tile.GetPosition();
    const engine::Vector3 size = tile.terrainData->size;
    char line[160];
    for (const engine::TreeInstance& t : tile.terrainData->treeInstances) {
        // Stored positions are fractions of the tile's size: with the corner at x 100 and a size
        // of 500, 0.25 becomes 225.000.
        std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f,%d,%.4g,%.4g,%.4g\n", corner.x + t.position.x * size.x,
                      corner.y + t.position.y * size.y, corner.z + t.position.z * size.z, t.prototypeIndex, t.widthScale,
                      t.heightScale, t.rotation);
        out << line;
    }
    if (!out) {
        error = file.string() + ": cannot write";
        return false;
    }
    return true;
}

}  // namespace rivlo
