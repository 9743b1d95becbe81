/*
 * Builds one mesh that holds a terrain tile in every chunk and at every level of detail, and picks
 * the level for a distance. PlanGrid settles the grid, BuildTerrainMesh lays out its vertices for
 * the whole tile, and each chunk then appends skirt vertices and one triangle range per level.
 * Coarser levels add no surface vertices: they index the same grid at wider strides. Chunks side
 * by side can then be drawn at different levels, the skirts covering the slits between them.
 */
#include "engine/render/gl/terrain_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/gl/ui_draw_list.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace engine {

namespace {

// Below every slit between two levels; the extra keeps the skirt's foot out of sight on flat ground.
constexpr float kSkirtMargin = 0.1f;

Color LayerBlend(const TerrainData& d, float u, float v) {
    const int res = d.alphamapResolution;
    const int layers = d.alphamapLayers();
    if (layers == 0 || res <= 0) return kBareGroundColor;
    // The clamp matters at the far edge, where u = 1 gives res itself, one past the last texel.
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
    // Dividing by the total keeps weights that do not add up to 1 from changing the brightness:
    // 0.6 and 0.2 count as 0.75 and 0.25.
    return {r / total, g / total, b / total, 1};
}

// The grid of level 0 and how it splits into chunks and levels.
struct Grid {
    int step = 1;       // height samples between level-0 vertices
    int cells = 0;      // level-0 cells along the tile's side
    int side = 0;       // level-0 vertices along the side
    int chunks = 1;     // chunks along the side
    int chunkCells = 0; // level-0 cells along a chunk's side
    // Detail levels of a chunk; level l uses every 2^l-th vertex of the grid.
    int levels = 1;

    int Vertex(int gx, int gz) const { return gz * side + gx; }
};

Grid PlanGrid(const TerrainData& d, const TerrainMeshSettings& settings) {
    Grid g;
    // The step doubles until the side fits the limit, but never past the whole tile, so at least
    // one cell remains. A height map of 513 samples with a limit of 128 gives step 4 and 128
    // cells.
    const int cells = d.heightmapResolution - 1;
    while (cells / g.step > std::max(settings.maxCellsPerSide, 1) && g.step * 2 <= cells) g.step *= 2;
    g.cells = cells / g.step;
    g.side = g.cells + 1;
    // The chunk count is the largest power of two that does not exceed the wanted number and
    // divides the cells evenly. A 1000 m tile with 100 m chunks wants 10 and gets 8, which is 16
    // of 128 cells to a chunk.
    const int wanted = std::max(1, static_cast<int>(std::lround(d.size.x / std::max(settings.chunkSize, 1.0f))));
    while (g.chunks * 2 <= wanted && g.cells % (g.chunks * 2) == 0) g.chunks *= 2;
    // A level is added only while its stride divides the chunk's side, so each level ends exactly
    // on the chunk's edges. 16 cells allow strides 1, 2, 4, 8 and 16, thus at most 5 levels.
    g.chunkCells = g.cells / g.chunks;
    while (g.levels < std::max(settings.maxLevels, 1) && g.chunkCells % (1 << g.levels) == 0) ++g.levels;
    return g;
}

// The grid vertex at place k along edge e of the chunk with corner (x0, z0): edges 0 and 1 run
// along +x at the chunk's low and high z, edges 2 and 3 along +z at its low and high x.
int EdgeVertex(const Grid& g, int x0, int z0, int e, int k) {
    const int n = g.chunkCells;
    switch (e) {
        case 0: return g.Vertex(x0 + k, z0);
        case 1: return g.Vertex(x0 + k, z0 + n);
        case 2: return g.Vertex(x0, z0 + k);
        default: return g.Vertex(x0 + n, z0 + k);
    }
}

// Solid flags of every level's cells, level after level, each cell solid when any hole-map
// cell under it is ground.
void MarkSolidCells(const TerrainData& d, const Grid& g, std::vector<std::vector<std::uint8_t>>& solid) {
    solid.resize(static_cast<std::size_t>(g.levels));
    const int holeRes = d.holesResolution();
    std::vector<std::uint8_t>& base = solid[0];
    base.assign(static_cast<std::size_t>(g.cells) * static_cast<std::size_t>(g.cells), 0);
    for (int gz = 0; gz < g.cells; ++gz)
        for (int gx = 0; gx < g.cells; ++gx) {
            bool any = false;
            // With step 4, grid cell 3 looks at hole cells 12 to 15 and stops at the first that is
            // ground. The test against holeRes keeps the reads inside the hole map.
            for (int hz = gz * g.step; hz < (gz + 1) * g.step && !any && hz < holeRes; ++hz)
                for (int hx = gx * g.step; hx < (gx + 1) * g.step && !any && hx < holeRes; ++hx) any = !d.IsHole(hx, hz);
            base[static_cast<std::size_t>(gz * g.cells + gx)] = any ? 1 : 0;
        }
    for (int l = 1; l < g.levels; ++l) {
        // A second level exists only if a chunk's side is even, and so on for each further one, so
        // these shifts lose no cells.
        const int n = g.cells >> l, fine = g.cells >> (l - 1);
        const std::vector<std::uint8_t>& below = solid[static_cast<std::size_t>(l - 1)];
        std::vector<std::uint8_t>& here = solid[static_cast<std::size_t>(l)];
        here.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const auto at = [&](int fx, int fz) { return below[static_cast<std::size_t>(fz * fine + fx)]; };
                // Any solid cell among the four below makes this one solid, so a coarser level
                // never drops ground that a finer one shows.
                here[static_cast<std::size_t>(z * n + x)] =
                    at(2 * x, 2 * z) | at(2 * x + 1, 2 * z) | at(2 * x, 2 * z + 1) | at(2 * x + 1, 2 * z + 1);
            }
    }
}

// How far the coarser levels' edges stray from level 0's along the chunk's edges; the slit
// between two levels is at most the sum of their two strays.
float EdgeStray(const Grid& g, const std::vector<Vector3>& v, int x0, int z0) {
    float stray = 0;
    for (int e = 0; e < 4; ++e)
        for (int l = 1; l < g.levels; ++l) {
            const int t = 1 << l;
            for (int k = 0; k < g.chunkCells; k += t) {
                const float a = v[static_cast<std::size_t>(EdgeVertex(g, x0, z0, e, k))].y;
                const float b = v[static_cast<std::size_t>(EdgeVertex(g, x0, z0, e, k + t))].y;
                for (int i = 1; i < t; ++i) {
                    // The coarse edge is a straight line from a to b, and the vertices it skips
                    // are measured against it. Heights 0, 3, 2 at stride 2 give a line height of 1
                    // in the middle, so the stray is 2.
                    const float lerp = a + (b - a) * static_cast<float>(i) / static_cast<float>(t);
                    stray = std::max(stray, std::fabs(v[static_cast<std::size_t>(EdgeVertex(g, x0, z0, e, k + i))].y - lerp));
                }
            }
        }
    return stray;
}

}  // namespace

// Returns false with the mesh and the layout untouched when the tile has no prepared data. The
// scratch buffers are emptied but keep their capacity, so passing the same `s` again saves
// allocations.
bool BuildTerrainMesh(const TerrainTile& tile, const TerrainMeshSettings& settings, Mesh& mesh, TerrainChunkLayout& layout,
                      TerrainMeshScratch& s) {
    const TerrainData* d = tile.terrainData.get();
    if (!d || !d->prepared()) return false;
    const Grid g = PlanGrid(*d, settings);
    const int heightCells = d->heightmapResolution - 1;
    const float last = static_cast<float>(heightCells);
    s.vertices.clear();
    s.normals.clear();
    s.uv.clear();
    s.colors.clear();
    s.triangles.clear();
    // Rows run along x, one after another in z, which is the order Grid::Vertex counts on. These
    // vertices must come first in the buffer, as the skirts are appended behind them.
    for (int j = 0; j < g.side; ++j)
        for (int i = 0; i < g.side; ++i) {
            const int x = std::min(i * g.step, heightCells), z = std::min(j * g.step, heightCells);
            const float u = static_cast<float>(x) / last, v = static_cast<float>(z) / last;
            s.vertices.push_back({d->size.x * u, d->GetHeight(x, z), d->size.z * v});
            s.normals.push_back(tile.GetInterpolatedNormal(u, v));
            s.uv.push_back({u, v});
            s.colors.push_back(ToColor32(LayerBlend(*d, u, v)));
        }
    // The chunk loop reads these flags for surface and skirts alike, so they have to be ready
    // before it.
    MarkSolidCells(*d, g, s.solid);

    layout.chunksPerSide = g.chunks;
    layout.levels = g.levels;
    layout.ranges.clear();
    layout.chunkBounds.clear();
    const int n = g.chunkCells;
    for (int cz = 0; cz < g.chunks; ++cz)
        for (int cx = 0; cx < g.chunks; ++cx) {
            // Two chunks measure the same vertices along the edge they share, so twice this
            // chunk's own stray covers the slit whichever levels they are drawn at. A stray of 0.5
            // gives a depth of 1.1.
            const int x0 = cx * n, z0 = cz * n;
            // The skirt: a copy of each edge vertex, dropped below every slit.
            const float depth = 2 * EdgeStray(g, s.vertices, x0, z0) + kSkirtMargin;
            // Skirt vertices follow edge by edge, n + 1 to an edge, with corners stored once for
            // each edge they end. Place k of edge e is therefore at skirt + e * (n + 1) + k; with
            // n = 16, place 4 of edge 2 is skirt + 38.
            const int skirt = static_cast<int>(s.vertices.size());
            for (int e = 0; e < 4; ++e)
                for (int k = 0; k <= n; ++k) {
                    const auto top = static_cast<std::size_t>(EdgeVertex(g, x0, z0, e, k));
                    s.vertices.push_back(s.vertices[top] - Vector3{0, depth, 0});
                    // Normal, texture position and colour come from the vertex above, so the skirt
                    // is shaded like the ground it hangs from.
                    s.normals.push_back(s.normals[top]);
                    s.uv.push_back(s.uv[top]);
                    s.colors.push_back(s.colors[top]);
                }
            // Every level-0 vertex of the chunk is looked at. Coarser levels use a subset of them,
            // so one box serves all levels, and taking `depth` off its floor below takes in the
            // skirt.
            float lowest = s.vertices[static_cast<std::size_t>(g.Vertex(x0, z0))].y, highest = lowest;
            for (int gz = z0; gz <= z0 + n; ++gz)
                for (int gx = x0; gx <= x0 + n; ++gx) {
                    const float y = s.vertices[static_cast<std::size_t>(g.Vertex(gx, gz))].y;
                    lowest = std::min(lowest, y);
                    highest = std::max(highest, y);
                }
            const Vector3 lo{s.vertices[static_cast<std::size_t>(g.Vertex(x0, z0))].x, lowest - depth,
                             s.vertices[static_cast<std::size_t>(g.Vertex(x0, z0))].z};
            const Vector3 hi{s.vertices[static_cast<std::size_t>(g.Vertex(x0 + n, z0 + n))].x, highest,
                             s.vertices[static_cast<std::size_t>(g.Vertex(x0 + n, z0 + n))].z};
            layout.chunkBounds.push_back(Bounds::FromMinMax(lo, hi));

            for (int l = 0; l < g.levels; ++l) {
                // `t` is the stride in level-0 vertices. For level 2 of a 16-cell chunk in a
                // 128-cell grid, t is 4, the chunk is 4 cells wide and the tile 32.
                const int t = 1 << l, cells = n / t, levelSide = g.cells >> l;
                const std::vector<std::uint8_t>& solid = s.solid[static_cast<std::size_t>(l)];
                const auto isSolid = [&](int ci, int cj) {
                    // The flags cover the whole tile, so the chunk's corner is first converted to
                    // cells of this level: x0 = 16 at stride 4 is cell 4.
                    return solid[static_cast<std::size_t>((z0 / t + cj) * levelSide + x0 / t + ci)] != 0;
                };
                const int start = static_cast<int>(s.triangles.size());
                for (int cj = 0; cj < cells; ++cj)
                    for (int ci = 0; ci < cells; ++ci) {
                        if (!isSolid(ci, cj)) continue;
                        // The second digit pair reads x then z: p10 is one stride along +x and p01
                        // one stride along +z, which is `t` whole rows further on.
                        const int p00 = g.Vertex(x0 + ci * t, z0 + cj * t), p10 = p00 + t, p01 = p00 + t * g.side, p11 = p01 + t;
                        // Clockwise seen from above: (b − a) × (c − a) points up.
                        s.triangles.insert(s.triangles.end(), {p00, p01, p11, p00, p11, p10});
                    }
                // The skirt advances by the same stride as the surface, so its top edge runs along
                // the very edge this level draws and opens no gap of its own.
                for (int e = 0; e < 4; ++e)
                    for (int k = 0; k < n; k += t) {
                        const int along = k / t;
                        const bool solidBeside = e == 0   ? isSolid(along, 0)
                                                 : e == 1 ? isSolid(along, cells - 1)
                                                 : e == 2 ? isSolid(0, along)
                                                          : isSolid(cells - 1, along);
                        // Without this test a skirt would stand as a wall along a border cell that
                        // is entirely hole.
                        if (!solidBeside) continue;
                        const int a = EdgeVertex(g, x0, z0, e, k), b = EdgeVertex(g, x0, z0, e, k + t);
                        const int a2 = skirt + e * (n + 1) + k, b2 = a2 + t;
                        // Both faces: the slit may be seen from either side.
                        s.triangles.insert(s.triangles.end(), {a, b, b2, a, b2, a2, a, b2, b, a, a2, b2});
                    }
                // Ranges are stored level by level within a chunk and chunk by chunk along x, then
                // z, so level l of chunk (cx, cz) is entry (cz * chunks + cx) * levels + l. An
                // all-hole chunk still adds its ranges, with a count of 0, to keep that order.
                layout.ranges.push_back({start, static_cast<int>(s.triangles.size()) - start});
            }
        }
    mesh.SetVertices(s.vertices);
    mesh.SetNormals(s.normals);
    mesh.SetUVs(s.uv);
    mesh.SetColors(s.colors);
    mesh.SetTriangles(s.triangles);
    // The skirts are among the vertices by now, so the mesh's bounds include them.
    mesh.RecalculateBounds();
    return true;
}

// With a lodDistance of 200 and 4 levels, a distance of 500 passes 200 and 400 but not 800, giving
// level 2; exactly 200 is still level 0. The level stops at levels - 1, which also ends the loop
// when lodDistance is 0 and doubling it gets nowhere.
int TerrainLodLevel(float distance, float lodDistance, int levels) {
    int level = 0;
    for (float reach = lodDistance; level + 1 < levels && distance > reach; reach *= 2) ++level;
    return level;
}

}  // namespace engine
