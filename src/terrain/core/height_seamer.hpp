#pragma once
// Height seams: after a height pass the border texels of touching tiles are made identical.
// The compute shader "GeoloomHeightSeamer" has one kernel per side, "CSLeft", "CSRight",
// "CSUp", "CSDown", 512 threads per group and one thread per texel of the edge: "_Terrain" is
// the current tile's height map, "_Neighbor" the neighbour's on that side, "_Width" and
// "_Height" the last column and row index (size − 1).
//
// Each kernel pushes: it copies the current tile's border into the neighbour's matching border
// (CSLeft: column 0 into the neighbour's column _Width; CSRight: column _Width into its column
// 0; CSUp: row _Height into its row 0; CSDown: row 0 into its row _Height). Visiting every
// tile in list order and each side in the order left, right, top, bottom, every shared texel,
// the corners where three or four tiles meet included, ends with one value in every tile.
// (Pulling the neighbour's border, or writing the mean into both, leaves some corner texels
// unequal for some tile orders.)
#include <vector>

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/tile_maps.hpp"

namespace rivlo {

inline constexpr const char* kHeightSeamerCompute = "GeoloomHeightSeamer";
inline constexpr int kSeamThreads = 512;

bool RegisterHeightSeamer(engine::ShaderLibrary& library);

// The kernel name of a side: "CSLeft", "CSRight", "CSUp" (top) or "CSDown" (bottom).
const char* SeamKernelName(TileSide side);

// Binds the two maps and dispatches the side's kernel: ceil(height / 512) groups for left and
// right, ceil(width / 512) for top and bottom. False when the shader is missing or the
// dispatch fails.
bool SeamHeightEdge(engine::GpuDevice& gpu, TileSide side, engine::Texture& terrain, engine::Texture& neighbour);

// Every shared edge of the tiles in `tiles` (in list order, sides left, right, top, bottom),
// seamed when the neighbour is in the list and both have a map in `heightMaps`. Answers the
// number of edges dispatched. A neighbour whose map has another size is left out, with a
// warning in `log` when one is given.
int SeamHeightMaps(engine::GpuDevice& gpu, const std::vector<engine::TerrainTile*>& tiles,
                   const TileDictionary<engine::RenderTexture*>& heightMaps, engine::Log* log = nullptr);

}  // namespace rivlo
