#pragma once
// Grass drawn from a terrain tile's detail layers: every detail cell with a density places up
// to `clumpsPerCell` clumps, each two crossed upright quads standing on the ground, sized by
// the prototype's width and height ranges and tinted between its dry and healthy colours. The
// cells are visited `cellStep` apart (quality levels thin the grass by raising it), and only
// cells within `drawDistance` of the viewer are built. The same inputs always give the same
// mesh: the clumps' places and sizes come from a hash of the cell.
#include "engine/core/vector.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class TerrainTile;

struct GrassSettings {
    int cellStep = 1;           // visit every n-th detail cell in x and z
    int clumpsPerCell = 2;      // clumps of a cell at full density (255)
    float drawDistance = 80;    // metres from the viewer
    int maxClumps = 60000;      // per tile, so a dense tile stays drawable
};

// Fills `mesh` (tile-local positions, one sub-mesh) with the grass of the tile's detail layers
// near `viewer` (world position); the number of clumps built.
int BuildGrassMesh(const TerrainTile& tile, const GrassSettings& settings, Vector3 viewer, Mesh& mesh);

}  // namespace engine
