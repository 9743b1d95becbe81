#pragma once
// The surface of a terrain tile as one mesh in the tile's own space (its −x, −z corner at the
// origin), cut into square chunks that can each be drawn at several levels of detail.
//
// Level 0 takes every `step`-th height sample, so that no side of the tile has more than
// maxCellsPerSide cells; each further level takes every second vertex of the level before. All
// levels share one vertex array (height-map vertices, normals that continue into the
// neighbours, the layer colours blended by the alpha maps as vertex colours); a chunk's level is
// an index range. Every chunk hangs a skirt from its four edges, deep enough to close the slit
// between any two levels along that edge, so chunks of different levels (and neighbouring
// tiles) join without cracks. Coarse cells that are all hole are left out, with their skirts;
// the renderer's shader cuts the single cells (skirts included: they stand on the cell edges).
//
// Rebuilding into the same mesh, layout and scratch allocates nothing once they have grown to
// the size.
#include <cstdint>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class TerrainTile;

struct TerrainMeshScratch {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color32> colors;
    std::vector<int> triangles;
    std::vector<std::vector<std::uint8_t>> solid;  // per level, whether each cell has ground
};

struct TerrainMeshSettings {
    int maxCellsPerSide = 128;  // cells along the tile's side at level 0
    float chunkSize = 64;       // metres: the wanted side of a chunk (rounded to a power-of-two split)
    int maxLevels = 5;          // levels of detail, level 0 included
};

// Where each chunk's levels lie in the mesh's triangle array.
struct TerrainChunkLayout {
    int chunksPerSide = 0;
    int levels = 0;
    std::vector<SubMesh> ranges;      // ranges[chunk * levels + level], chunk = z * chunksPerSide + x
    std::vector<Bounds> chunkBounds;  // tile-local, skirts included

    int chunkCount() const { return chunksPerSide * chunksPerSide; }
    SubMesh range(int chunk, int level) const { return ranges[static_cast<std::size_t>(chunk * levels + level)]; }
};

// The colour of ground with no layer painted on it.
inline constexpr Color kBareGroundColor{0.45f, 0.5f, 0.38f};

// False (mesh and layout left as they were) when the tile has no prepared data.
bool BuildTerrainMesh(const TerrainTile& tile, const TerrainMeshSettings& settings, Mesh& mesh, TerrainChunkLayout& layout,
                      TerrainMeshScratch& scratch);

// The level of a chunk `distance` metres away: 0 within `lodDistance`, one more each time the
// distance doubles, at most levels − 1.
int TerrainLodLevel(float distance, float lodDistance, int levels);

}  // namespace engine
