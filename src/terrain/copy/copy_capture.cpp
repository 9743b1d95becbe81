/*
 * Resamples a rectangle of the world, which may span several tiles, into one set of textures for a
 * CopyStamp. The region is checked, the tiles it overlaps are collected, and the first of them
 * fixes the grid to which the region is snapped. Heights, layer weights and holes are then read
 * texel by texel from whichever tile TileAt picks for the world point. Trees and details are
 * captured separately over the same snapped region. Heights are read even when they are not
 * wanted, because the lowest one gives the copy its position.
 */
#include "terrain/copy/copy_capture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/gpu/texture.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/copy/copy_capture_vegetation.hpp"
#include "terrain/core/layer_texel.hpp"

namespace rivlo {

using engine::TerrainTile;
using engine::Vector3;

namespace {

// The tile pointer is borrowed. CaptureCopy adds an entry after checking the tile and its
// terrainData, so later code dereferences both without a test.
struct TileArea {
    const TerrainTile* tile;
    float x0, z0, x1, z1;  // world box
};

// The tile holding world (x, z), else the nearest one; the point is then clamped onto it.
const TileArea& TileAt(const std::vector<TileArea>& tiles, float x, float z) {
    // Needs a list with at least one entry, since front() of an empty vector is undefined;
    // CaptureCopy returns an error before it could get here with none.
    const TileArea* best = &tiles.front();
    float bestDistance = std::numeric_limits<float>::max();
    for (const TileArea& t : tiles) {
        // Distance to the box along each axis, 0 inside it. For a box from 0 to 100 and x = 103,
        // the candidates are −103, 0 and 3, so dx is 3.
        const float dx = std::max({t.x0 - x, 0.0f, x - t.x1}), dz = std::max({t.z0 - z, 0.0f, z - t.z1});
        const float d = dx * dx + dz * dz;
        // The strict comparison lets the earlier tile win a tie, so a vertex on the shared edge of
        // two tiles is read from the one listed first.
        if (d < bestDistance) {
            bestDistance = d;
            best = &t;
        }
    }
    return *best;
}

// hi is inclusive: callers pass the last valid texel index, not the size.
int Clamp(int v, int hi) { return std::clamp(v, 0, hi); }

}  // namespace

CopyCapture CaptureCopy(const std::vector<TerrainTile*>& tiles, CopyRegion region, CopyParts parts) {
    CopyCapture out;
    // Written as !(width > 0) so that NaN fails too; the finite tests then stop infinities before
    // they reach lround.
    if (!(region.width > 0) || !(region.depth > 0) || !std::isfinite(region.width) || !std::isfinite(region.depth) ||
        !std::isfinite(region.x) || !std::isfinite(region.z)) {
        out.error = "the region needs a width and a depth above 0";
        return out;
    }
    std::vector<TileArea> areas;
    for (const TerrainTile* t : tiles) {
        if (!t || !t->terrainData) continue;
        const Vector3 p = t->GetPosition();
        const Vector3 s = t->terrainData->size;
        const TileArea a{t, p.x, p.z, p.x + s.x, p.z + s.z};
        // Strict on both sides, so a tile that merely touches the region is left out: a tile
        // ending at x = 100 does not count for a region starting at 100.
        if (a.x0 < region.x + region.width && region.x < a.x1 && a.z0 < region.z + region.depth && region.z < a.z1)
            areas.push_back(a);
    }
    if (areas.empty()) {
        out.error = "the region lies outside every tile";
        return out;
    }

    // The height grid of the first tile met.
    const TileArea& first = areas.front();
    const engine::TerrainData& d0 = *first.tile->terrainData;
    const Vector3 spacing = d0.heightmapScale();
    // A region narrower than half a spacing would round to 0 texels; the minimum of 1 keeps the
    // textures and the height range below non-empty. A width of 10 at a spacing of 0.5 gives n =
    // 20.
    const int n = std::max(1, static_cast<int>(std::lround(region.width / spacing.x)));
    const int m = std::max(1, static_cast<int>(std::lround(region.depth / spacing.z)));
    // Tested before any buffer is allocated from n and m.
    if (n > kMaxCopySize || m > kMaxCopySize) {
        out.error = "the region is more than " + std::to_string(kMaxCopySize) + " height texels across";
        return out;
    }
    // Moves the corner to the nearest vertex of the first tile's grid. With first.x0 = 0, a
    // spacing of 0.5 and region.x = 10.3, 20.6 rounds to 21 and x0 becomes 10.5.
    const float x0 = first.x0 + static_cast<float>(std::lround((region.x - first.x0) / spacing.x)) * spacing.x;
    const float z0 = first.z0 + static_cast<float>(std::lround((region.z - first.z0) / spacing.z)) * spacing.z;
    // The size counts n cells, while the n vertices start at the corner, so the last vertex lies
    // one spacing short of the far edge.
    out.region = {x0, z0, static_cast<float>(n) * spacing.x, static_cast<float>(m) * spacing.z};

    // Heights: world heights of the vertices, stored over their range.
    std::vector<float> world(static_cast<std::size_t>(n) * static_cast<std::size_t>(m));
    for (int l = 0; l < m; ++l)
        for (int k = 0; k < n; ++k) {
            const float x = x0 + static_cast<float>(k) * spacing.x, z = z0 + static_cast<float>(l) * spacing.z;
            const TileArea& a = TileAt(areas, x, z);
            const engine::TerrainData& d = *a.tile->terrainData;
            const engine::RenderTexture& h = d.heightmapTexture();
            const Vector3 s = d.heightmapScale();
            // Uses the scale of the tile being read, so a neighbour with another resolution gives
            // its nearest vertex. The clamp covers points that snapping or a gap has put outside
            // each tile.
            const int i = Clamp(static_cast<int>(std::lround((x - a.x0) / s.x)), h.Width() - 1);
            const int j = Clamp(static_cast<int>(std::lround((z - a.z0) / s.z)), h.Height() - 1);
            // A stored 0.5 stands for the full size.y, hence the factor 2: a value of 0.25 with
            // size.y = 600 is 300 above the tile's base. Adding the tile's own y makes heights
            // from different tiles comparable.
            world[static_cast<std::size_t>(l) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)] =
                a.tile->GetPosition().y + h.LoadChannel(i, j, 0) * 2.0f * d.size.y;
        }
    const auto [lo, hi] = std::minmax_element(world.begin(), world.end());
    const float bottom = *lo, range = *hi - *lo;
    engine::Texture heights({n, m, engine::TextureFormat::R16});
    for (int l = 0; l < m; ++l)
        for (int k = 0; k < n; ++k) {
            const float v = world[static_cast<std::size_t>(l) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)];
            // Heights from 10 to 30 store 15 as 0.25. A flat area has a range of 0 and stores 0
            // throughout, which avoids the division.
            heights.StoreChannel(k, l, 0, range > 0 ? (v - bottom) / range : 0.0f);
        }

    // Layers: each cell's alpha weights, by the copy's own layer list.
    std::vector<std::shared_ptr<engine::TerrainLayer>> layers;
    std::unique_ptr<engine::Texture> index, weight;
    const bool anyLayers = parts.texturing && std::any_of(areas.begin(), areas.end(), [](const TileArea& a) {
        return a.tile->terrainData->alphamapLayers() > 0;
    });
    if (anyLayers) {
        // The first tile again sets the cell size, this time from its alpha map, so the layer grid
        // can differ from the height grid in resolution.
        const float cell = d0.size.x / static_cast<float>(d0.alphamapResolution);
        const int na = std::max(1, static_cast<int>(std::lround(out.region.width / cell)));
        const int ma = std::max(1, static_cast<int>(std::lround(out.region.depth / (d0.size.z / static_cast<float>(d0.alphamapResolution)))));
        index = std::make_unique<engine::Texture>(engine::TextureDesc{na, ma, engine::TextureFormat::RGBA8});
        weight = std::make_unique<engine::Texture>(engine::TextureDesc{na, ma, engine::TextureFormat::RGBA8});
        std::vector<std::pair<float, int>> texel;
        for (int l = 0; l < ma; ++l)
            for (int k = 0; k < na; ++k) {
                // Samples at cell centres, and the lookup below uses floor: weights belong to
                // cells, whereas heights belong to vertices and are rounded.
                const float x = x0 + (static_cast<float>(k) + 0.5f) * out.region.width / static_cast<float>(na);
                const float z = z0 + (static_cast<float>(l) + 0.5f) * out.region.depth / static_cast<float>(ma);
                const TileArea& a = TileAt(areas, x, z);
                const engine::TerrainData& d = *a.tile->terrainData;
                const int res = d.alphamapResolution;
                const int i = Clamp(static_cast<int>(std::floor((x - a.x0) / d.size.x * static_cast<float>(res))), res - 1);
                const int j = Clamp(static_cast<int>(std::floor((z - a.z0) / d.size.z * static_cast<float>(res))), res - 1);
                texel.clear();
                for (int L = 0; L < d.alphamapLayers(); ++L) {
                    const float w = d.GetAlpha(i, j, L);
                    const auto& layer = d.terrainLayers()[static_cast<std::size_t>(L)];
                    if (!(w > 0.0f) || !layer) continue;
                    // Layers are matched by pointer, so tiles sharing a layer object share one
                    // position in the copy.
                    auto it = std::find(layers.begin(), layers.end(), layer);
                    if (it == layers.end()) {
                        if (layers.size() >= static_cast<std::size_t>(kMaxLayerPositions)) {
                            ++out.layersDropped;
                            continue;
                        }
                        it = layers.insert(layers.end(), layer);
                    }
                    texel.emplace_back(w, static_cast<int>(it - layers.begin()));
                }
                // Heaviest first, so the codec keeps the layers that matter most.
                std::sort(texel.begin(), texel.end(), [](const auto& p, const auto& q) {
                    // Equal weights fall back to the lower position, which keeps the result
                    // independent of the sort's handling of ties.
                    return p.first != q.first ? p.first > q.first : p.second < q.second;
                });
                LayerTexel t;
                t.base = 0.0f;
                for (const auto& [w, pos] : texel) t.Add(pos, w);
                engine::Vector4 iv, wv;
                EncodeLayerTexel(t, iv, wv);
                index->Store(k, l, iv);
                weight->Store(k, l, wv);
            }
    }

    // Holes: one texel a height cell.
    engine::Texture holes({n, m, engine::TextureFormat::R8});
    for (int l = 0; l < m; ++l)
        for (int k = 0; k < n; ++k) {
            const float x = x0 + (static_cast<float>(k) + 0.5f) * spacing.x, z = z0 + (static_cast<float>(l) + 0.5f) * spacing.z;
            const TileArea& a = TileAt(areas, x, z);
            const engine::RenderTexture& h = a.tile->terrainData->holesTexture();
            const Vector3 s = a.tile->terrainData->heightmapScale();
            const int i = Clamp(static_cast<int>(std::floor((x - a.x0) / s.x)), h.Width() - 1);
            const int j = Clamp(static_cast<int>(std::floor((z - a.z0) / s.z)), h.Height() - 1);
            const float v = h.LoadChannel(i, j, 0);
            holes.StoreChannel(k, l, 0, v);
            // One texel below 0.5 is enough to set the flag for the whole area.
            out.holes |= v < 0.5f;
        }

    // The same doubling as in the height read, so the range becomes a fraction of the first tile's
    // full encodable height: 60 at size.y = 600 is 60 / 1200 = 0.05.
    const float realHeight = 2.0f * d0.size.y;
    out.holes = out.holes && parts.holes;
    // A null argument leaves that part out of the copy. The layer list must keep the order built
    // above, because the index texels refer to positions in it.
    out.copy = CopyStamp::Create(parts.heights ? &heights : nullptr, index.get(), weight.get(),
                                 out.holes ? &holes : nullptr, std::move(layers),
                                 {realHeight > 0 ? range / realHeight : 0.0f, 0.0f},
                                 parts.trees ? CaptureTrees(tiles, out.region) : nullptr,
                                 parts.details ? CaptureDetails(tiles, out.region) : nullptr);
    // The y is the lowest height rather than the centre, matching the stored heights, which start
    // at 0 there.
    out.position = {x0 + out.region.width / 2, bottom, z0 + out.region.depth / 2};
    out.scale = {out.region.width, 1, out.region.depth};
    return out;
}

}  // namespace rivlo
