/*
 * Makes neighbouring height maps agree by copying the current tile's edge line onto the facing
 * line of its neighbour. SeamHeightMaps walks the tiles and picks the pairs, SeamHeightEdge binds
 * one pair and dispatches the kernel for that side, and the four kernels share one copy routine
 * that differs only in direction and lines. Values are copied, not averaged, so the order of the
 * tile list decides whose heights remain along a border.
 */
#include "terrain/core/height_seamer.hpp"

#include <algorithm>

#include "engine/scene/scene_object.hpp"
#include "terrain/core/map_kernels.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kTerrain = PropertyToId("_Terrain");
constexpr PropertyId kNeighbor = PropertyToId("_Neighbor");
constexpr PropertyId kWidth = PropertyToId("_Width");
constexpr PropertyId kHeight = PropertyToId("_Height");

// Thread i copies edge texel i of the current tile into the neighbour. `across` is true for
// the left and right kernels (the edge runs along y).
template <bool across>
void PushEdge(const ComputeContext& c, int, int, int x0, int x1, int fromLine, int toLine) {
    Texture* t = c.Tex(kTerrain);
    Texture* n = c.Tex(kNeighbor);
    if (!t || !n) return;
    // Threads come in whole groups and may run past the edge, so the loop stops at the last texel
    // both maps have. For 513 texels that is index 512.
    const int last = across ? c.Int(kHeight) : c.Int(kWidth);
    // Stay inside both maps whatever the bound sizes are.
    const int limit = std::min({last, across ? t->Height() - 1 : t->Width() - 1, across ? n->Height() - 1 : n->Width() - 1});
    // For 513-texel maps, the left kernel passes 0 and -1, so column 0 of the tile goes to column
    // 512 of the neighbour.
    const int tLine = fromLine < 0 ? (across ? c.Int(kWidth) : c.Int(kHeight)) : fromLine;
    const int nLine = toLine < 0 ? (across ? c.Int(kWidth) : c.Int(kHeight)) : toLine;
    // A line outside either map ends the thread range with nothing written.
    if (tLine >= (across ? t->Width() : t->Height()) || nLine >= (across ? n->Width() : n->Height())) return;
    for (int i = x0; i < x1 && i <= limit; ++i) {
        if (across) n->Store(nLine, i, t->Load(tLine, i));
        else n->Store(i, nLine, t->Load(i, tLine));
    }
}

}  // namespace

const char* SeamKernelName(TileSide side) {
    switch (side) {
        case TileSide::Left: return "CSLeft";
        case TileSide::Right: return "CSRight";
        case TileSide::Top: return "CSUp";
        case TileSide::Bottom: return "CSDown";
    }
    // Reached only by a value outside the enum.
    return "CSLeft";
}

bool RegisterHeightSeamer(ShaderLibrary& library) {
    // A line of -1 means "the last one" (_Width or _Height).
    const ThreadGroupSize threads{kSeamThreads, 1, 1};
    // Each kernel pairs the tile's edge with the opposite edge of the neighbour. For "CSUp" the
    // tile's last row goes to the neighbour's row 0, so rows count from bottom to top.
    return library.RegisterCompute(kHeightSeamerCompute, {
        {"CSLeft", threads, {}, [](const ComputeContext& c, int y, int z, int x0, int x1) { PushEdge<true>(c, y, z, x0, x1, 0, -1); }},
        {"CSRight", threads, {}, [](const ComputeContext& c, int y, int z, int x0, int x1) { PushEdge<true>(c, y, z, x0, x1, -1, 0); }},
        {"CSUp", threads, {}, [](const ComputeContext& c, int y, int z, int x0, int x1) { PushEdge<false>(c, y, z, x0, x1, -1, 0); }},
        {"CSDown", threads, {}, [](const ComputeContext& c, int y, int z, int x0, int x1) { PushEdge<false>(c, y, z, x0, x1, 0, -1); }},
    });
}

// Joins one border and returns false if the shader is absent or the dispatch fails. Width and
// height are taken from the tile alone, so both maps should be the same size; SeamHeightMaps
// checks that before calling.
bool SeamHeightEdge(GpuDevice& gpu, TileSide side, Texture& terrain, Texture& neighbour) {
    EnsureMapKernels(gpu);
    ComputeShader* shader = gpu.LoadComputeShader(kHeightSeamerCompute);
    if (!shader) return false;
    const int kernel = shader->FindKernel(SeamKernelName(side));
    shader->SetTexture(kernel, "_Terrain", &terrain);
    shader->SetTexture(kernel, "_Neighbor", &neighbour);
    shader->SetInt("_Width", terrain.Width() - 1);
    shader->SetInt("_Height", terrain.Height() - 1);
    const bool alongY = side == TileSide::Left || side == TileSide::Right;
    // Vertical borders are as long as the map is high, horizontal ones as long as it is wide.
    // Rounding up covers a remainder: 513 texels at, say, 8 threads a group need 65 groups.
    const int length = alongY ? terrain.Height() : terrain.Width();
    const bool ok = gpu.Dispatch(*shader, kernel, (length + kSeamThreads - 1) / kSeamThreads, 1, 1);
    // Unbound even when the dispatch failed, so the shared shader keeps no reference to either
    // map.
    shader->SetTexture(kernel, "_Terrain", nullptr);
    shader->SetTexture(kernel, "_Neighbor", nullptr);
    return ok;
}

// Returns the number of pushes that succeeded, not of borders. With A left of B and A first in the
// list, A writes its right column into B, then B copies the same heights back, and the result is
// 2.
int SeamHeightMaps(GpuDevice& gpu, const std::vector<TerrainTile*>& tiles, const TileDictionary<RenderTexture*>& heightMaps,
                   Log* log) {
    int edges = 0;
    const auto inList = [&](const TerrainTile* n) { return n && std::find(tiles.begin(), tiles.end(), n) != tiles.end(); };
    for (TerrainTile* t : tiles) {
        RenderTexture* map = heightMaps.Get(t);
        if (!map) continue;
        const std::pair<TileSide, TerrainTile*> sides[] = {
            {TileSide::Left, t->left()}, {TileSide::Right, t->right()}, {TileSide::Top, t->top()}, {TileSide::Bottom, t->bottom()}};
        for (const auto& [side, n] : sides) {
            // A neighbour outside the list is neither read nor changed, even if it still has a map
            // in the cache.
            RenderTexture* other = inList(n) ? heightMaps.Get(n) : nullptr;
            if (!other) continue;
            // Tiles of one composition share a resolution; another size is left out.
            if (other->Width() != map->Width() || other->Height() != map->Height()) {
                if (log)
                    log->Warning("Height seam between " + t->sceneObject().name() + " and " + n->sceneObject().name() +
                                 " skipped: height maps of " + std::to_string(map->Width()) + " and " +
                                 std::to_string(other->Width()) + " texels");
                continue;
            }
            if (SeamHeightEdge(gpu, side, *map, *other)) ++edges;
        }
    }
    return edges;
}

}  // namespace rivlo
