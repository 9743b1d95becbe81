/*
 * Turns a model's node list into a tree of scene objects in one pass over the list, so the model
 * field has to be set before OnCreate runs; with a null model nothing is made.
 */
#include "engine/render/model_nodes.hpp"

#include <vector>

#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void ModelNodes::OnCreate() {
    if (!model) return;
    // Slot i holds the transform made for node i: a node with parent 2 hangs under made[2], one
    // with parent -1 under this object.
    std::vector<Transform*> made(model->nodes.size(), nullptr);
    for (std::size_t i = 0; i < model->nodes.size(); ++i) {
        const ModelNode& node = model->nodes[i];
        // Parents come before their children in the list.
        Transform* parent = node.parent >= 0 ? made[static_cast<std::size_t>(node.parent)] : &transform();
        SceneObject& child = world().CreateObject(node.name, parent);
        child.transform().SetLocalPosition(node.localPosition);
        child.transform().SetLocalRotation(node.localRotation);
        child.transform().SetLocalScale(node.localScale);
        if (node.mesh) {
            child.AddComponent<MeshFilter>().SetMesh(node.mesh);
            child.AddComponent<MeshRenderer>();
        }
        made[i] = &child.transform();
    }
}

}  // namespace engine
