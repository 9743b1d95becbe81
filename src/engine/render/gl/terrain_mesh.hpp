#pragma once
// The surface of a terrain tile as a mesh in the tile's own space (its −x, −z corner at the
// origin): height-map vertices, every `step`-th one so that no side has more than
// maxCellsPerSide cells, normals that continue into the neighbours, the layer colours blended
// by the alpha maps as vertex colours, and no triangles over holes (a coarse cell is left out
// when every cell inside it is a hole; the renderer's shader cuts the single cells). Rebuilding into the same mesh and scratch allocates nothing
// once they have grown to the size.
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"

namespace engine {

class Mesh;
class TerrainTile;

struct TerrainMeshScratch {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color32> colors;
    std::vector<int> triangles;
};

// The colour of ground with no layer painted on it.
inline constexpr Color kBareGroundColor{0.45f, 0.5f, 0.38f};

// False (the mesh left as it was) when the tile has no prepared data.
bool BuildTerrainMesh(const TerrainTile& tile, int maxCellsPerSide, Mesh& mesh, TerrainMeshScratch& scratch);

}  // namespace engine
