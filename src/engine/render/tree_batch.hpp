#pragma once
// A terrain tile's trees as one mesh, for renderers that draw a tile's trees in a few calls
// instead of one object each: every instance's prototype mesh is scaled (width across, height
// up), turned about +y by the instance's rotation and placed at the instance, in tile-local
// positions. Triangles are grouped by prototype sub-mesh, each group a sub-mesh of the batch
// with that sub-mesh's material, so a batch of three tree kinds of two materials each draws
// in six calls. A prototype's mesh is the first MeshFilter of its template (the root's pose is
// not applied); its materials are the template's MeshRenderer's, else the mesh's own.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/mesh.hpp"

namespace engine {

class TerrainTile;
struct TreePrototype;

// What a tree prototype is drawn with; a null mesh when its template has none with triangles.
struct TreePrototypeArt {
    std::shared_ptr<Mesh> mesh;
    const std::vector<std::shared_ptr<RenderMaterial>>* materials = nullptr;
};
TreePrototypeArt TreeArtOf(const TreePrototype& prototype);

// Fills `batch` with the tile's trees; the number of trees placed (0 leaves an empty mesh).
// Trees whose prototype index is out of range or whose template has no mesh are skipped.
int BuildTreeBatch(const TerrainTile& tile, Mesh& batch);
// The same for the trees of the tile's list at the given places only.
int BuildTreeBatch(const TerrainTile& tile, std::span<const int> instances, Mesh& batch);

// Changes whenever the tile's trees, their prototypes or the tile's place or size change, so a
// renderer knows when to build again.
std::uint64_t TreeBatchKey(const TerrainTile& tile);

}  // namespace engine
