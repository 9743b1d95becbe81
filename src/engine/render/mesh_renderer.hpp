#pragma once
// Draws the mesh of the MeshFilter on its object with one material per sub-mesh (the first
// for a mesh with a single one). Hidden by disabling the component or its object.
#include <memory>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/render/render_material.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class MeshRenderer : public Component {
public:
    static constexpr const char* kTypeName = "MeshRenderer";
    static constexpr const char* kDescription = "Draws its object's mesh with materials.";

    std::vector<std::shared_ptr<RenderMaterial>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;
    bool useLightProbes = true;

    // The first material, or null.
    RenderMaterial* material() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front().get();
    }
    // Makes `m` the only material.
    void SetMaterial(std::shared_ptr<RenderMaterial> m);
    // The world-space box around the mesh's bounds, or an empty box at the object's position
    // when there is no mesh.
    Bounds bounds() const;

    static void Reflect(Reflector<MeshRenderer>& r) {
        r.Field("materials", &MeshRenderer::sharedMaterials)
            .Field("castShadows", &MeshRenderer::castShadows)
            .Field("receiveShadows", &MeshRenderer::receiveShadows)
            .Field("useLightProbes", &MeshRenderer::useLightProbes);
    }
};

}  // namespace engine
