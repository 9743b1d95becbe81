/*
 * Replaces a renderer's material list and works out its world box from the object's transform and
 * the mesh in its MeshFilter.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/render/mesh_filter.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

void MeshRenderer::SetMaterial(std::shared_ptr<RenderMaterial> m) {
    sharedMaterials.clear();
    if (m) sharedMaterials.push_back(std::move(m));
}

Bounds MeshRenderer::bounds() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh) return Bounds(transform().position(), Vector3::Zero());
    const Bounds& local = mesh->bounds();
    const Vector3 lo = local.min(), hi = local.max();
    Bounds world(transform().TransformPoint(lo), Vector3::Zero());
    for (int corner = 1; corner < 8; ++corner) {
        // The bits of `corner` pick lo or hi per axis: 5 (binary 101) takes hi.x, lo.y, hi.z.
        // Corner 0 already started the box.
        const Vector3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                        corner & 4 ? hi.z : lo.z};
        world.Encapsulate(transform().TransformPoint(p));
    }
    return world;
}

}  // namespace engine
