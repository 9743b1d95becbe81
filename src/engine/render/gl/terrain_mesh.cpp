#include "engine/render/gl/terrain_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/gl/ui_draw_list.hpp"
#include "engine/render/mesh.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace engine {

namespace {

Color LayerBlend(const TerrainData& d, float u, float v) {
    const int res = d.alphamapResolution;
    const int layers = d.alphamapLayers();
    if (layers == 0 || res <= 0) return kBareGroundColor;
    const int ax = std::clamp(static_cast<int>(u * static_cast<float>(res)), 0, res - 1);
    const int ay = std::clamp(static_cast<int>(v * static_cast<float>(res)), 0, res - 1);
    float r = 0, g = 0, b = 0, total = 0;
    for (int l = 0; l < layers; ++l) {
        const float w = d.GetAlpha(ax, ay, l);
        if (w <= 0) continue;
        const Color c = d.layers[static_cast<std::size_t>(l)] ? d.layers[static_cast<std::size_t>(l)]->color : kBareGroundColor;
        r += c.r * w;
        g += c.g * w;
        b += c.b * w;
        total += w;
    }
    if (total <= 0) {
        // Nothing painted: the first layer covers the tile, as a fresh tile's alpha map says.
        return d.layers.front() ? d.layers.front()->color : kBareGroundColor;
    }
    return {r / total, g / total, b / total, 1};
}

}  // namespace

bool BuildTerrainMesh(const TerrainTile& tile, int maxCellsPerSide, Mesh& mesh, TerrainMeshScratch& s) {
    const TerrainData* d = tile.terrainData.get();
    if (!d || !d->prepared()) return false;
    const int res = d->heightmapResolution;
    const int cells = res - 1;
    int step = 1;
    while (cells / step > std::max(maxCellsPerSide, 1) && step * 2 <= cells) step *= 2;
    const int side = cells / step + 1;
    const float last = static_cast<float>(cells);
    s.vertices.clear();
    s.normals.clear();
    s.uv.clear();
    s.colors.clear();
    s.triangles.clear();
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const int x = std::min(i * step, cells), z = std::min(j * step, cells);
            const float u = static_cast<float>(x) / last, v = static_cast<float>(z) / last;
            s.vertices.push_back({d->size.x * u, d->GetHeight(x, z), d->size.z * v});
            s.normals.push_back(tile.GetInterpolatedNormal(u, v));
            s.uv.push_back({u, v});
            s.colors.push_back(ToColor32(LayerBlend(*d, u, v)));
        }
    const int holeRes = d->holesResolution();
    for (int j = 0; j + 1 < side; ++j)
        for (int i = 0; i + 1 < side; ++i) {
            // The shader cuts single cells; the mesh leaves out coarse cells that are all hole.
            bool solid = false;
            for (int hz = j * step; hz < (j + 1) * step && !solid && hz < holeRes; ++hz)
                for (int hx = i * step; hx < (i + 1) * step && !solid && hx < holeRes; ++hx) solid = !d->IsHole(hx, hz);
            if (!solid) continue;
            const int p00 = j * side + i, p10 = p00 + 1, p01 = p00 + side, p11 = p01 + 1;
            // Clockwise seen from above: (b − a) × (c − a) points up.
            s.triangles.insert(s.triangles.end(), {p00, p01, p11, p00, p11, p10});
        }
    mesh.SetVertices(s.vertices);
    mesh.SetNormals(s.normals);
    mesh.SetUVs(s.uv);
    mesh.SetColors(s.colors);
    mesh.SetTriangles(s.triangles);
    mesh.RecalculateBounds();
    return true;
}

}  // namespace engine
