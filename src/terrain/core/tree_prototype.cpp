/*
 * Binds the stored tree record to its scene-file keys and looks the record up in a tile's
 * prototype list by full equality.
 */
#include "terrain/core/tree_prototype.hpp"

#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

void TreePrototypeSerializable::Reflect(engine::Reflector<TreePrototypeSerializable>& r) {
    r.Field("bendFactor", &TreePrototypeSerializable::bendFactor)
        .Field("navMeshLod", &TreePrototypeSerializable::navMeshLod)
        .Field("template", &TreePrototypeSerializable::templateObject);
}

int FindTreeIndex(const engine::TerrainTile& terrain, const TreePrototypeSerializable& prototype) {
    if (!terrain.terrainData) return -1;
    const auto& list = terrain.terrainData->treePrototypes;
    // The size becomes an int before 1 is subtracted, so an empty list starts at −1 and skips the
    // loop.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        if (prototype.IsEqualToTree(list[static_cast<std::size_t>(i)])) return i;
    return -1;
}

}  // namespace rivlo
