/*
 * Collects the trees and detail densities of a region from several tiles into one copy, with
 * coordinates relative to the region. Prototypes that tiles have in common are merged by value,
 * and the stored data refers to them by their position in the merged list. Trees are gathered
 * instance by instance and packed into two parallel textures; details are resampled on a grid
 * taken from one tile. Both functions return null when they find nothing, which lets the caller
 * hand the result straight to the stamp.
 */
#include "terrain/copy/copy_capture_vegetation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "engine/gpu/texture.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

using engine::TerrainTile;
using engine::Vector3;
using engine::Vector4;

namespace {

bool Usable(const TerrainTile* t) { return t && t->terrainData; }

// The tile whose box holds world (x, z), or null.
const TerrainTile* TileHolding(const std::vector<TerrainTile*>& tiles, float x, float z) {
    for (const TerrainTile* t : tiles) {
        if (!Usable(t)) continue;
        const Vector3 p = t->GetPosition(), s = t->terrainData->size;
        // Half-open on both axes, so a point on the edge between two adjoining tiles belongs to
        // just one of them.
        if (x >= p.x && x < p.x + s.x && z >= p.z && z < p.z + s.z) return t;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<TreeCopyData> CaptureTrees(const std::vector<TerrainTile*>& tiles, const CopyRegion& region) {
    struct Stored {
        // position holds u, the height above ground, v and 1; randoms holds the merged prototype
        // index, height scale, width scale and rotation. Both are written to the same texel of
        // their textures, which is what keeps a tree's two halves together.
        Vector4 position, randoms;
    };
    std::vector<Stored> trees;
    auto data = std::make_shared<TreeCopyData>();
    for (const TerrainTile* t : tiles) {
        if (!Usable(t)) continue;
        const engine::TerrainData& d = *t->terrainData;
        const Vector3 origin = t->GetPosition();
        for (const engine::TreeInstance& tree : d.treeInstances) {
            // Instance positions are fractions of the tile's size: 0.25 on a tile 1000 wide at x =
            // 1000 is world x 1250.
            const Vector3 at{origin.x + tree.position.x * d.size.x, origin.y + tree.position.y * d.size.y,
                             origin.z + tree.position.z * d.size.z};
            const float u = (at.x - region.x) / region.width, v = (at.z - region.z) / region.depth;
            // The negated form also drops a NaN coordinate, which would slip through a test for
            // being outside.
            if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) continue;
            // An instance whose index names no prototype of its tile is skipped, as the lookup
            // below would read out of range.
            if (tree.prototypeIndex < 0 || tree.prototypeIndex >= static_cast<int>(d.treePrototypes.size())) continue;
            const TreePrototypeSerializable p(d.treePrototypes[static_cast<std::size_t>(tree.prototypeIndex)]);
            // Indices differ between tiles, so the tile's own index cannot be stored; equal
            // prototypes from two tiles end up as one entry.
            auto it = std::find(data->prototypes.begin(), data->prototypes.end(), p);
            if (it == data->prototypes.end()) it = data->prototypes.insert(data->prototypes.end(), p);
            // Height is kept relative to the ground beneath the tree, so the value does not depend
            // on how high the source terrain lies.
            trees.push_back({{u, at.y - t->SampleHeight(at), v, 1.0f},
                             {static_cast<float>(it - data->prototypes.begin()), tree.heightScale, tree.widthScale,
                              tree.rotation}});
        }
    }
    if (trees.empty()) return nullptr;
    // Rows of 512, as tree stamps render their candidates.
    const int width = 512, rows = static_cast<int>((trees.size() + 511) / 512);
    // The row count rounds up: 513 trees need (513 + 511) / 512 = 2 rows. Tree 600 then lands at x
    // = 88, y = 1.
    engine::Texture positions({width, rows, engine::TextureFormat::RGBA16F});
    engine::Texture randoms({width, rows, engine::TextureFormat::RGBA16F});
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const int x = static_cast<int>(i % 512), y = static_cast<int>(i / 512);
        positions.Store(x, y, trees[i].position);
        randoms.Store(x, y, trees[i].randoms);
    }
    data->positionsData = EncodeCopyTexels(positions);
    data->randomsData = EncodeCopyTexels(randoms);
    data->dataSize = {width, rows};
    return data;
}

std::shared_ptr<DetailCopyData> CaptureDetails(const std::vector<TerrainTile*>& tiles, const CopyRegion& region) {
    // The tile that sets the grid is the first with detail prototypes, whether or not it overlaps
    // the region.
    const auto first = std::find_if(tiles.begin(), tiles.end(), [](const TerrainTile* t) {
        return Usable(t) && t->terrainData->detailWidth() > 0 && !t->terrainData->detailPrototypes.empty();
    });
    if (first == tiles.end()) return nullptr;
    const engine::TerrainData& d0 = *(*first)->terrainData;
    // A large region is held at kMaxCopySize and sampled more coarsely, where CaptureCopy would
    // fail for heights. A width of 100 with cells of 0.5 gives n = 200.
    const int n = std::clamp(static_cast<int>(std::lround(region.width / (d0.size.x / static_cast<float>(d0.detailWidth())))), 1, kMaxCopySize);
    const int m = std::clamp(static_cast<int>(std::lround(region.depth / (d0.size.z / static_cast<float>(d0.detailHeight())))), 1, kMaxCopySize);

    auto data = std::make_shared<DetailCopyData>();
    std::vector<std::vector<std::uint8_t>> bytes;  // by copy layer
    // Holds a tile's detail layers once they are read, so that GetDetailLayer runs once per tile
    // and layer instead of for each cell.
    struct TileLayers {
        const TerrainTile* tile;
        std::vector<std::vector<int>> values;  // by tile layer
        std::vector<std::size_t> copyLayer;    // tile layer → copy layer
    };
    std::vector<TileLayers> cache;
    for (int l = 0; l < m; ++l)
        for (int k = 0; k < n; ++k) {
            const float x = region.x + (static_cast<float>(k) + 0.5f) * region.width / static_cast<float>(n);
            const float z = region.z + (static_cast<float>(l) + 0.5f) * region.depth / static_cast<float>(m);
            const TerrainTile* t = TileHolding(tiles, x, z);
            // A cell over no tile keeps the 0 its buffer was created with.
            if (!t) continue;
            const engine::TerrainData& d = *t->terrainData;
            if (d.detailWidth() < 1) continue;
            auto c = std::find_if(cache.begin(), cache.end(), [&](const TileLayers& e) { return e.tile == t; });
            if (c == cache.end()) {
                TileLayers e{t, {}, {}};
                for (std::size_t L = 0; L < d.detailPrototypes.size(); ++L) {
                    e.values.push_back(d.GetDetailLayer(0, 0, d.detailWidth(), d.detailHeight(), static_cast<int>(L)));
                    DetailCopyData::Layer& layer = data->FindOrCreateLayer(DetailPrototypeSerializable(d.detailPrototypes[L]));
                    // The position is stored instead of the reference, because adding further
                    // layers can move the elements of data->layers.
                    const std::size_t index = static_cast<std::size_t>(&layer - data->layers.data());
                    // Keeps bytes parallel to data->layers. A new buffer starts as n · m zeros, so
                    // cells visited before this layer first appeared read as no density.
                    if (bytes.size() <= index) bytes.resize(index + 1, std::vector<std::uint8_t>(static_cast<std::size_t>(n) * static_cast<std::size_t>(m)));
                    e.copyLayer.push_back(index);
                }
                c = cache.insert(cache.end(), std::move(e));
            }
            const Vector3 p = t->GetPosition();
            // The clamp catches a quotient that rounds up to exactly detailWidth for a point just
            // inside the far edge.
            const int i = std::clamp(static_cast<int>(std::floor((x - p.x) / d.size.x * static_cast<float>(d.detailWidth()))), 0, d.detailWidth() - 1);
            const int j = std::clamp(static_cast<int>(std::floor((z - p.z) / d.size.z * static_cast<float>(d.detailHeight()))), 0, d.detailHeight() - 1);
            for (std::size_t L = 0; L < c->values.size(); ++L) {
                const int v = c->values[L][static_cast<std::size_t>(j) * static_cast<std::size_t>(d.detailWidth()) + static_cast<std::size_t>(i)];
                // Without the clamp a density of 256 would wrap to 0 in the byte.
                bytes[c->copyLayer[L]][static_cast<std::size_t>(l) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(std::clamp(v, 0, 255));
            }
        }
    // Only the prototypes that grow somewhere in the area.
    auto kept = std::make_shared<DetailCopyData>();
    for (std::size_t i = 0; i < data->layers.size(); ++i) {
        // Layers were created for each prototype of a visited tile, including those with no
        // density in the region; these are dropped here.
        if (i >= bytes.size() || std::all_of(bytes[i].begin(), bytes[i].end(), [](std::uint8_t b) { return b == 0; })) continue;
        engine::Texture texels({n, m, engine::TextureFormat::R8});
        // The buffer is row by row with one byte a texel, which is the layout of an R8 texture of
        // n by m.
        texels.SetBytes(std::as_bytes(std::span<const std::uint8_t>(bytes[i])));
        DetailCopyData::Layer& layer = kept->layers.emplace_back();
        layer.prototype = data->layers[i].prototype;
        layer.bytes = EncodeCopyTexels(texels);
        layer.dataSize = {n, m};
    }
    return kept->layers.empty() ? nullptr : kept;
}

}  // namespace rivlo
