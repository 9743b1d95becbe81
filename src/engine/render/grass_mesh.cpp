/*
 * Scatters grass clumps over the detail cells of a tile and builds them as one mesh. For each
 * layer it visits the cells in reach, turns the density into a number of clumps, and draws every
 * random property of a clump from a single hash. The vertices gather in local arrays and go to the
 * mesh in one pass at the end, so a tile without data also leaves an empty mesh behind. The clump
 * limit is shared by the layers, and earlier ones use it up first.
 */
#include "engine/render/grass_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace engine {

namespace {

// Unsigned arithmetic wraps by definition, which the mixing relies on. The inputs are grid
// indices, not world positions.
std::uint32_t Hash(std::uint32_t x, std::uint32_t z, std::uint32_t k) {
    std::uint32_t h = x * 0x8DA6B343u ^ z * 0xD8163841u ^ k * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
// Keeps the top 24 bits, which a float holds exactly, so the result stays below 1; converting all
// 32 bits could round up to 1.
float Unit(std::uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

// t runs from dry at 0 to healthy at 1. The factors darken each channel separately, and green
// keeps the largest share. Adding 0.5 makes the cast round to nearest.
Color32 Tint(const DetailPrototype& p, float t) {
    const auto mix = [t](float a, float b) { return static_cast<std::uint8_t>(std::clamp(a + (b - a) * t, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {mix(p.dryColor.r * 0.45f, p.healthyColor.r * 0.35f), mix(p.dryColor.g * 0.6f, p.healthyColor.g * 0.7f),
            mix(p.dryColor.b * 0.25f, p.healthyColor.b * 0.2f), 255};
}

}  // namespace

int BuildGrassMesh(const TerrainTile& tile, const GrassSettings& settings, Vector3 viewer, Mesh& mesh) {
    std::vector<Vector3> vertices, normals;
    std::vector<Color32> colors;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;
    int clumps = 0;
    const TerrainData* data = tile.terrainData.get();
    if (data && data->detailWidth() > 0) {
        const Vector3 corner = tile.GetPosition();
        // The detail map is taken as square: its width serves as the cell count along z too.
        const int res = data->detailWidth();
        const float cellX = data->size.x / static_cast<float>(res), cellZ = data->size.z / static_cast<float>(res);
        // A step of 0 would keep the cell loops from ever advancing.
        const int step = std::max(1, settings.cellStep);
        // Squared, to compare without a root. The test uses the cell's centre and ignores height,
        // so single clumps may stand slightly beyond the distance.
        const float reach2 = settings.drawDistance * settings.drawDistance;
        const int layers = static_cast<int>(data->detailPrototypes.size());
        for (int layer = 0; layer < layers; ++layer) {
            const DetailPrototype& p = data->detailPrototypes[static_cast<std::size_t>(layer)];
            const std::vector<int> values = data->GetDetailLayer(0, 0, res, res, layer);
            for (int z = 0; z < res; z += step)
                for (int x = 0; x < res; x += step) {
                    const int v = values[static_cast<std::size_t>(z * res + x)];
                    if (v <= 0) continue;
                    const float wx = corner.x + (static_cast<float>(x) + 0.5f) * cellX;
                    const float wz = corner.z + (static_cast<float>(z) + 0.5f) * cellZ;
                    const float dx = wx - viewer.x, dz = wz - viewer.z;
                    if (dx * dx + dz * dz > reach2) continue;
                    // The fraction acts as a chance for the last clump. With 2 clumps per cell and
                    // density 191, wanted is about 1.498: clump 0 is always built, clump 1 when
                    // its Unit value is below 0.498.
                    const float wanted = static_cast<float>(settings.clumpsPerCell) * static_cast<float>(std::min(v, 255)) / 255.0f;
                    for (int k = 0; k < settings.clumpsPerCell && clumps < settings.maxClumps; ++k) {
                        // layer * 16 + k stays distinct between layers while clumpsPerCell is at
                        // most 16; beyond that, clump 16 of one layer repeats the hash of clump 0
                        // in the next.
                        const std::uint32_t h = Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z),
                                                     static_cast<std::uint32_t>(layer * 16 + k));
                        if (static_cast<float>(k) + Unit(h) >= wanted) continue;
                        // The differing multipliers draw further values from h without hashing
                        // again. The offset spans `step` cells, so with step 2 a clump moves up to
                        // one cell either way and fills the skipped ones.
                        const float px = wx + (Unit(h * 3u + 1u) - 0.5f) * cellX * static_cast<float>(step);
                        const float pz = wz + (Unit(h * 5u + 2u) - 0.5f) * cellZ * static_cast<float>(step);
                        const float y = tile.SampleHeight({px, 0, pz}) - corner.y;
                        // One value sets both width and height, so wide clumps are also tall.
                        const float s = Unit(h * 7u + 3u);
                        const float width = p.minWidth + (p.maxWidth - p.minWidth) * s;
                        const float height = p.minHeight + (p.maxHeight - p.minHeight) * s;
                        // Half a turn covers every direction, because a quad turned by 180 degrees
                        // looks the same.
                        const float angle = Unit(h * 11u + 4u) * 3.14159265f;
                        const Color32 c = Tint(p, Unit(h * 13u + 5u));
                        const Vector3 base{px - corner.x, y, pz - corner.z};
                        for (int q = 0; q < 2; ++q) {
                            const float a = angle + static_cast<float>(q) * 1.5707963f;
                            const Vector3 half{std::cos(a) * width * 0.5f, 0, std::sin(a) * width * 0.5f};
                            // Must be read before the insert: the indices below count from the
                            // quad's first corner. A clump adds 8 vertices and 24 indices.
                            const int first = static_cast<int>(vertices.size());
                            vertices.insert(vertices.end(), {base - half, base + half, base + half + Vector3{0, height, 0},
                                                             base - half + Vector3{0, height, 0}});
                            normals.insert(normals.end(), 4, Vector3{0, 1, 0});  // lit like the ground below
                            colors.insert(colors.end(), 4, c);
                            uvs.insert(uvs.end(), {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}});
                            // Both faces, so the quads show from every side.
                            triangles.insert(triangles.end(), {first, first + 2, first + 1, first, first + 3, first + 2,
                                                               first, first + 1, first + 2, first, first + 2, first + 3});
                        }
                        ++clumps;
                    }
                }
        }
    }
    // Vertices have to be set before triangles, since SetTriangles checks the indices against the
    // vertex count, and the bounds are taken from the finished vertices.
    mesh.Clear();
    mesh.SetVertices(vertices);
    mesh.SetNormals(normals);
    mesh.SetColors(colors);
    mesh.SetUVs(uvs);
    mesh.SetTriangles(triangles);
    mesh.RecalculateBounds();
    return clumps;
}

}  // namespace engine
