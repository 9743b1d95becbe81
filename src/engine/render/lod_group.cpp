#include "engine/render/lod_group.hpp"

#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

bool LodGroup::InFirstLevel(const SceneObject& object) const {
    if (levels.empty()) return true;  // a group without levels restricts nothing
    for (const MeshRenderer* r : levels.front().renderers)
        if (r && &r->sceneObject() == &object) return true;
    return false;
}

}  // namespace engine
