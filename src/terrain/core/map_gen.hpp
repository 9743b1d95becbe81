#pragma once
// The derived per-tile maps, made on the GPU stand-in from a tile's maps and its neighbours':
// normal maps from heights, curvature maps from normals, the flow map from a short water
// simulation over the heights, and the combinations of a tile's image with strips (and
// corners) of its neighbours' images. Every returned texture is a pooled temporary that the
// caller releases. The kernels and encodings are described in map_gen_kernels.hpp.
#include "engine/core/vector.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/tile_maps.hpp"

namespace rivlo {

// What a combination leaves where a side has no neighbour (and in corners without one).
enum class MissingStrip {
    Zero,       // the pool's zero fill, as the plain combination leaves it
    Replicate,  // the tile's own edge texels (and, in corners, the adjoining strip's edge)
};

class MapGen {
public:
    // Border of the flow simulation for a height map of width w: 16 div (w div 512), 0 below 512.
    static int FlowBorder(int heightWidth);
    // Cells on a side of the flow simulation, 512 + 2 · border, and the thread groups that
    // cover them, ceil(cells / 16).
    static int FlowCells(int heightWidth) { return 512 + 2 * FlowBorder(heightWidth); }
    static int FlowGroups(int heightWidth) { return (FlowCells(heightWidth) + 15) / 16; }
    static constexpr int kFlowMapSize = 512;
    static constexpr int kFlowCombineBorder = 16;

    // width x height RGBA8 with mips, clamped. `realSize` = (scale x · Rh, 2 · scale y,
    // scale z · Rh, 0) of the tile, for world-space slopes.
    static engine::RenderTexture* GenerateNormalMap(engine::GpuDevice& gpu, const EdgeMaps& heights,
                                                    engine::Vector4 realSize, int width, int height);
    // width x height R8 with mips, clamped; `realSize` as for the normal map.
    static engine::RenderTexture* GenerateCurvatureMap(engine::GpuDevice& gpu, const EdgeMaps& normals,
                                                       engine::Vector4 realSize, int width, int height);
    // 512 x 512 R8, random write.
    static engine::RenderTexture* GenerateFlowMap(engine::GpuDevice& gpu, const EdgeMaps& heights);

    // (w + 2b) x (h + 2b) in the source's format, named "Geoloom::NineCombine": the tile's map
    // at (b, b) and strips b wide of its four edge neighbours around it, by exact copies.
    static engine::RenderTexture* QuadCombine(engine::GpuDevice& gpu, const EdgeMaps& maps, int border,
                                              MissingStrip missing = MissingStrip::Zero);
    // The same with the four corner squares from the corner tiles. `descriptor` overrides the
    // combined image's descriptor (size excepted); null takes the source's.
    static engine::RenderTexture* NineCombine(engine::GpuDevice& gpu, const NineMaps& maps, int border,
                                              const engine::TextureDesc* descriptor = nullptr);

    // --- the composer's forms: the tile's own device (its world's), maps by tile
    static engine::RenderTexture* GenerateNormalMap(engine::TerrainTile* t, TileDictionary<engine::RenderTexture*>& heightMaps,
                                                    int width, int height);
    static engine::RenderTexture* GenerateCurvatureMap(engine::TerrainTile* t, TileDictionary<engine::RenderTexture*>& normals,
                                                       int width, int height);
    static engine::RenderTexture* GenerateFlowMap(engine::TerrainTile* t, TileDictionary<engine::RenderTexture*>& heights);
    static engine::RenderTexture* QuadCombine(engine::TerrainTile* t, TileDictionary<engine::RenderTexture*>& maps,
                                              int borderPixels);
    static engine::RenderTexture* NineCombine(engine::TerrainTile* t, TileDictionary<engine::RenderTexture*>& maps,
                                              int borderPixels);
    // The current tree (object) masks of t and its eight neighbours from their occlusion
    // records: single-channel 8-bit for trees, the object mask's format for objects. Null when
    // t has no record or no current mask.
    static engine::RenderTexture* NineCombineCurrentTreeMask(engine::TerrainTile* t, TileDictionary<OcclusionData*>& ods,
                                                             int borderPixels);
    static engine::RenderTexture* NineCombineCurrentObjectMask(engine::TerrainTile* t, TileDictionary<OcclusionData*>& ods,
                                                               int borderPixels);

    // (scale x · Rh, 2 · scale y, scale z · Rh, 0) of a tile; zero without terrain data.
    static engine::Vector4 RealSizeOf(const engine::TerrainTile& t);
};

}  // namespace rivlo
