/*
 * Bakes the trees of a terrain tile into one mesh and computes a key that tells when the bake is
 * out of date. TreeArtOf resolves each prototype to a mesh and a material list, and BuildTreeBatch
 * then walks prototypes, their sub-meshes and the chosen instances, in that order. The vertex
 * arrays grow in step, and each non-empty group adds one index range and one material, so sub-mesh
 * i of the batch goes with material i.
 */
#include "engine/render/tree_batch.hpp"

#include <cstring>

#include "engine/core/quaternion.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace engine {

namespace {

// The result depends on the order of the values mixed, so the same values in another order
// normally give another key.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Takes the exact bit pattern, so even a tiny change counts, and 0.0 and -0.0 differ.
std::uint64_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

// The materials pointer is borrowed from the renderer in the prefab or from the mesh, so the
// result must not be kept beyond them. A null mesh comes with null materials, so test the mesh
// before using either.
TreePrototypeArt TreeArtOf(const TreePrototype& p) {
    TreePrototypeArt out;
    if (!p.prefab) return out;
    const SceneObject& root = p.prefab->root();
    const MeshFilter* filter = root.GetComponentInChildren<MeshFilter>(true);
    if (!filter || !filter->sharedMesh || filter->sharedMesh->triangles().empty()) return out;
    out.mesh = filter->sharedMesh;
    const MeshRenderer* renderer = root.GetComponentInChildren<MeshRenderer>(true);
    out.materials = renderer && !renderer->sharedMaterials.empty() ? &renderer->sharedMaterials : &out.mesh->materials;
    return out;
}

// Addresses are mixed in for the terrain data and prefabs, so a key has meaning only within one
// run and must not be saved. A tile without terrain data gives 0.
std::uint64_t TreeBatchKey(const TerrainTile& tile) {
    const TerrainData* d = tile.terrainData.get();
    if (!d) return 0;
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(d);
    for (float f : {d->size.x, d->size.y, d->size.z}) h = Mix(h, Bits(f));
    for (const TreePrototype& p : d->treePrototypes) h = Mix(h, reinterpret_cast<std::uintptr_t>(p.prefab.get()));
    for (const TreeInstance& t : d->treeInstances) {
        for (float f : {t.position.x, t.position.y, t.position.z, t.widthScale, t.heightScale, t.rotation}) h = Mix(h, Bits(f));
        // Going through 32 bits unsigned keeps a negative index from being sign-extended: -1 is
        // mixed as 4294967295.
        h = Mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(t.prototypeIndex)));
    }
    return Mix(h, d->treeInstances.size());
}

// Lists every place from 0 to n - 1 and hands over to the other overload; without terrain data the
// list is empty and so is the batch.
int BuildTreeBatch(const TerrainTile& tile, Mesh& batch) {
    const TerrainData* d = tile.terrainData.get();
    std::vector<int> all(d ? d->treeInstances.size() : 0);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return BuildTreeBatch(tile, all, batch);
}

int BuildTreeBatch(const TerrainTile& tile, std::span<const int> instances, Mesh& batch) {
    batch.Clear();
    batch.materials.clear();
    const TerrainData* d = tile.terrainData.get();
    if (!d || d->treeInstances.empty() || instances.empty()) {
        batch.SetSubMeshes({});
        return 0;
    }
    std::vector<TreePrototypeArt> prototypes;
    prototypes.reserve(d->treePrototypes.size());
    // Prototypes without a mesh keep their slot, so that a position in this list still equals an
    // instance's prototypeIndex.
    for (const TreePrototype& p : d->treePrototypes) prototypes.push_back(TreeArtOf(p));

    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uv;
    std::vector<Color32> colors;
    std::vector<int> triangles;
    std::vector<SubMesh> ranges;
    int placed = 0;
    // One pass per prototype sub-mesh, so each group's triangles are contiguous.
    for (std::size_t pi = 0; pi < prototypes.size(); ++pi) {
        const TreePrototypeArt& proto = prototypes[pi];
        if (!proto.mesh) continue;
        const Mesh& m = *proto.mesh;
        const bool hasNormals = m.normals().size() == m.vertices().size();
        const bool hasUv = m.uv().size() == m.vertices().size();
        const bool hasColors = m.colors32().size() == m.vertices().size();
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const SubMesh part = m.subMesh(s);
            if (part.indexCount == 0) continue;
            const int start = static_cast<int>(triangles.size());
            for (const int index : instances) {
                // Places outside the tile's list are skipped, and a place given twice puts that
                // tree in twice.
                if (index < 0 || static_cast<std::size_t>(index) >= d->treeInstances.size()) continue;
                const TreeInstance& t = d->treeInstances[static_cast<std::size_t>(index)];
                if (t.prototypeIndex != static_cast<int>(pi)) continue;
                if (s == 0) ++placed;
                // Instance positions are fractions of the tile's size: x = 0.25 on a tile 200 wide
                // lands at 50.
                const Vector3 at{t.position.x * d->size.x, t.position.y * d->size.y, t.position.z * d->size.z};
                // The factor turns radians into degrees, so a rotation of 1.5708 becomes about 90.
                const Quaternion turn = Quaternion::AngleAxis(t.rotation * 57.29578f, {0, 1, 0});
                // The prototype's indices count from its own vertex 0, so they are shifted by what
                // is already stored: with base 100, index 3 becomes 103.
                const int base = static_cast<int>(vertices.size());
                // The whole prototype's vertices for each group: simple, and tree meshes are small.
                for (std::size_t v = 0; v < m.vertices().size(); ++v) {
                    const Vector3 p = m.vertices()[v];
                    // Scaling comes before turning, so width and height act along the prototype's
                    // own axes.
                    vertices.push_back(at + turn * Vector3{p.x * t.widthScale, p.y * t.heightScale, p.z * t.widthScale});
                    normals.push_back(hasNormals ? turn * m.normals()[v] : Vector3{0, 1, 0});
                    uv.push_back(hasUv ? m.uv()[v] : Vector2{0, 0});
                    colors.push_back(hasColors ? m.colors32()[v] : t.color);
                }
                for (int i = part.indexStart; i < part.indexStart + part.indexCount; ++i)
                    triangles.push_back(base + m.triangles()[static_cast<std::size_t>(i)]);
            }
            // A group that gained no triangles adds neither range nor material, which keeps the
            // two lists aligned.
            if (static_cast<int>(triangles.size()) == start) continue;
            ranges.push_back({start, static_cast<int>(triangles.size()) - start});
            const auto& mats = *proto.materials;
            // Sub-meshes beyond the material list reuse its last entry: with two materials,
            // sub-mesh 3 takes material 1. An empty list gives a null material.
            batch.materials.push_back(mats.empty() ? nullptr : mats[static_cast<std::size_t>(std::min<int>(s, static_cast<int>(mats.size()) - 1))]);
        }
    }
    batch.SetVertices(vertices);
    batch.SetNormals(normals);
    batch.SetUVs(uv);
    batch.SetColors(colors);
    batch.SetTriangles(triangles);
    batch.SetSubMeshes(ranges);
    batch.RecalculateBounds();
    return placed;
}

}  // namespace engine
