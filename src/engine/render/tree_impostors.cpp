/*
 * Builds a low-cost mesh of textured quads that stands in for a tile's trees. For each prototype
 * with a mesh, ImpostorFrameOf sets the size of three quads, and Builder::Quad then writes them
 * for each chosen instance, scaled, turned and moved into place. All prototypes share the
 * Builder's arrays, and each one that placed a tree closes a range of indices as its own sub-mesh.
 * The picture layout used for the texture coordinates must match what a renderer draws.
 */
#include "engine/render/tree_impostors.hpp"

#include <algorithm>

#include "engine/core/quaternion.hpp"
#include "engine/render/tree_batch.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace engine {

namespace {

// Gathers the whole mesh; the four vertex arrays grow together, one entry each per corner.
struct Builder {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color32> colors;
    std::vector<int> triangles;

    // Corners in the prototype's space with their picture coordinates (s right, t up).
    void Quad(const Vector3 (&p)[4], const Vector2 (&st)[4], bool bothFaces, Vector3 at, const Quaternion& turn, float width,
              float height, Color32 color) {
        const int first = static_cast<int>(vertices.size());
        for (int i = 0; i < 4; ++i) {
            vertices.push_back(at + turn * Vector3{p[i].x * width, p[i].y * height, p[i].z * width});
            normals.push_back({0, 1, 0});  // lit like the ground it stands on, as grass is
            // Picture t grows upward while the stored v grows downward, so the bottom edge, t = 0,
            // gets v = 1.
            uv.push_back({st[i].x, 1 - st[i].y});
            colors.push_back(color);
        }
        // Corners go round the edge in order, so the two triangles share the diagonal from corner
        // 0 to corner 2.
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        // The back face reuses the four vertices with reversed winding, which works because the
        // normal points up for both faces.
        if (bothFaces) triangles.insert(triangles.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
    }
};

}  // namespace

// Width takes the larger of the x and z extents, so one square footprint holds the tree from the
// side and from above: a box of 2 by 5 by 3 gives width 3. The 0.01 minimums keep a flat or empty
// box from giving a frame without area.
ImpostorFrame ImpostorFrameOf(const Mesh& prototype) {
    const Bounds& b = prototype.bounds();
    ImpostorFrame f;
    f.center = b.center;
    f.width = std::max({b.size().x, b.size().z, 0.01f});
    f.bottom = b.min().y;
    f.top = std::max(b.max().y, f.bottom + 0.01f);
    return f;
}

int BuildTreeImpostors(const TerrainTile& tile, std::span<const int> instances, Mesh& mesh,
                       std::vector<int>& prototypeOfSubMesh) {
    mesh.Clear();
    prototypeOfSubMesh.clear();
    const TerrainData* d = tile.terrainData.get();
    Builder b;
    std::vector<SubMesh> ranges;
    int placed = 0;
    // Without terrain data the count is 0, so the loop is skipped and the mesh is filled with
    // empty arrays.
    const std::size_t prototypes = d ? d->treePrototypes.size() : 0;
    for (std::size_t pi = 0; pi < prototypes; ++pi) {
        const TreePrototypeArt art = TreeArtOf(d->treePrototypes[pi]);
        if (!art.mesh) continue;
        const ImpostorFrame f = ImpostorFrameOf(*art.mesh);
        // Mesh colours take precedence over the instance's colour, as in BuildTreeBatch; here
        // white takes their place on the quads.
        const bool ownColors = art.mesh->colors32().size() == art.mesh->vertices().size();
        const float x0 = f.center.x - f.width / 2, x1 = x0 + f.width;
        const float z0 = f.center.z - f.width / 2, z1 = z0 + f.width;
        // Side picture on the left half, seen along +z; its copy turned a quarter about the centre.
        const Vector3 across[4] = {{x0, f.bottom, f.center.z}, {x0, f.top, f.center.z}, {x1, f.top, f.center.z}, {x1, f.bottom, f.center.z}};
        // Uses the same side picture, with its s running along z.
        const Vector3 along[4] = {{f.center.x, f.bottom, z0}, {f.center.x, f.top, z0}, {f.center.x, f.top, z1}, {f.center.x, f.bottom, z1}};
        // Listed in the same corner order as the positions: bottom, top, top, bottom. Both upright
        // quads stop at u = 0.5, where the top picture begins.
        const Vector2 side[4] = {{0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 0}};
        // Top picture on the right half: s along +x, t along +z; clockwise seen from above.
        const Vector3 top[4] = {{x0, f.top, z0}, {x0, f.top, z1}, {x1, f.top, z1}, {x1, f.top, z0}};
        const Vector2 above[4] = {{0.5f, 0}, {0.5f, 1}, {1, 1}, {1, 0}};
        const int start = static_cast<int>(b.triangles.size());
        for (const int index : instances) {
            if (index < 0 || static_cast<std::size_t>(index) >= d->treeInstances.size()) continue;
            const TreeInstance& t = d->treeInstances[static_cast<std::size_t>(index)];
            if (t.prototypeIndex != static_cast<int>(pi)) continue;
            const Vector3 at{t.position.x * d->size.x, t.position.y * d->size.y, t.position.z * d->size.z};
            const Quaternion turn = Quaternion::AngleAxis(t.rotation * 57.29578f, {0, 1, 0});
            const Color32 color = ownColors ? Color32{255, 255, 255, 255} : t.color;
            // Two double-sided quads and one single-sided make 4 + 4 + 2 triangles, which is
            // kImpostorTriangles; a change here must keep that constant true.
            b.Quad(across, side, true, at, turn, t.widthScale, t.heightScale, color);
            b.Quad(along, side, true, at, turn, t.widthScale, t.heightScale, color);
            b.Quad(top, above, false, at, turn, t.widthScale, t.heightScale, color);
            ++placed;
        }
        if (static_cast<int>(b.triangles.size()) == start) continue;
        ranges.push_back({start, static_cast<int>(b.triangles.size()) - start});
        // Sub-mesh numbers can differ from prototype numbers: if only prototypes 0 and 2 place
        // trees, the list is {0, 2}.
        prototypeOfSubMesh.push_back(static_cast<int>(pi));
    }
    mesh.SetVertices(b.vertices);
    mesh.SetNormals(b.normals);
    mesh.SetUVs(b.uv);
    mesh.SetColors(b.colors);
    mesh.SetTriangles(b.triangles);
    mesh.SetSubMeshes(ranges);
    mesh.RecalculateBounds();
    return placed;
}

}  // namespace engine
