#pragma once
// A grey tile whose one tree prototype is a magenta mesh, so a picture tells the tree apart
// from the ground and the sky.
#include <memory>
#include <vector>

#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/template.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "gl_fixture.hpp"

namespace engine::gltest {

inline bool IsMagenta(Color32 c) { return c.r > c.g + 60 && c.b > c.g + 60; }

// Places the tile with its corner at `corner`; `trees` are in the tile's normalised space.
inline void AddMagentaTreeTile(World& world, std::shared_ptr<Mesh> treeMesh, Vector3 size, Vector3 corner,
                               const std::vector<TreeInstance>& trees) {
    auto tree = std::make_shared<Template>(world, "Tree");
    auto magenta = std::make_shared<RenderMaterial>();
    magenta->color = Color{0.9f, 0.1f, 0.9f, 1};
    treeMesh->materials = {magenta};
    tree->root().AddComponent<MeshFilter>().sharedMesh = std::move(treeMesh);
    tree->root().AddComponent<MeshRenderer>();
    auto data = std::make_shared<TerrainData>();
    data->size = size;
    data->heightmapResolution = 33;
    auto grey = std::make_shared<TerrainLayer>();
    grey->color = Color{0.5f, 0.5f, 0.5f};
    data->layers = {grey};
    TreePrototype p;
    p.prefab = tree;
    data->SetTreePrototypes({p});
    data->SetTreeInstances(trees, false);
    SceneObject& o = world.CreateObject("Tile");
    o.transform().SetPosition(corner);
    o.AddComponent<TerrainTile>(data);
}

}  // namespace engine::gltest
