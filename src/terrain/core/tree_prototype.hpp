#pragma once
// The tree a stamp places, as stored in a scene file: the template drawn at every instance, its
// bend factor and navigation-mesh level of detail. Two records are equal when all three are.
#include <memory>

#include "engine/scene/type_info.hpp"
#include "engine/terrain/terrain_prototypes.hpp"

namespace engine {
class TerrainTile;
}

namespace rivlo {

struct TreePrototypeSerializable {
    static constexpr const char* kTypeName = "TreePrototypeSerializable";

    float bendFactor = 0;
    int navMeshLod = 0;
    std::shared_ptr<engine::Template> templateObject;  // "template" in scene files

    TreePrototypeSerializable() = default;
    explicit TreePrototypeSerializable(const engine::TreePrototype& p)
        : bendFactor(p.bendFactor), navMeshLod(p.navMeshLod), templateObject(p.prefab) {}

    engine::TreePrototype GetPrototype() const {
        engine::TreePrototype p;
        p.prefab = templateObject;
        p.navMeshLod = navMeshLod;
        p.bendFactor = bendFactor;
        return p;
    }
    bool IsEqualToTree(const engine::TreePrototype& tree) const {
        return tree.prefab == templateObject && tree.navMeshLod == navMeshLod && tree.bendFactor == bendFactor;
    }
    bool operator==(const TreePrototypeSerializable& o) const {
        return templateObject == o.templateObject && navMeshLod == o.navMeshLod && bendFactor == o.bendFactor;
    }

    static void Reflect(engine::Reflector<TreePrototypeSerializable>& r);
};

// Index of the last entry of the tile's tree prototypes equal to `prototype`, or −1.
int FindTreeIndex(const engine::TerrainTile& terrain, const TreePrototypeSerializable& prototype);

}  // namespace rivlo
