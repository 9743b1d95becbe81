#pragma once
// Builds a model file's node hierarchy as child objects of its own object when it is created:
// one object per node, named as the node, in the node's local pose, with a MeshFilter and a
// MeshRenderer (the file's materials) where the node has a mesh. For art whose parts move on
// their own once placed; a template that only shows a model names it in a MeshFilter instead.
#include <memory>

#include "engine/render/model_file.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class ModelNodes : public Component {
public:
    static constexpr const char* kTypeName = "ModelNodes";
    static constexpr const char* kDescription = "Builds the node tree of a model file as child objects, each drawing its own meshes.";

    std::shared_ptr<Model> model;  // asset path of a .glb or .gltf file

    void OnCreate() override;

    static void Reflect(Reflector<ModelNodes>& r) { r.Field("model", &ModelNodes::model); }
};

}  // namespace engine
