#pragma once
// Holds the mesh that the MeshRenderer on the same object draws. The mesh is shared: copies
// of the object draw the same mesh, and writing to it changes them all.
#include <memory>

#include "engine/render/mesh.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class MeshFilter : public Component {
public:
    static constexpr const char* kTypeName = "MeshFilter";
    static constexpr const char* kDescription = "The mesh its object draws.";

    std::shared_ptr<Mesh> sharedMesh;

    Mesh* mesh() const { return sharedMesh.get(); }
    // Hands a mesh over; handing the same mesh over again counts too (a back end re-reads it).
    void SetMesh(std::shared_ptr<Mesh> mesh) {
        sharedMesh = std::move(mesh);
        ++assignCount_;
    }
    int assignCount() const { return assignCount_; }

    static void Reflect(Reflector<MeshFilter>& r) {
        r.Field("sharedMesh", &MeshFilter::sharedMesh);
    }

private:
    int assignCount_ = 0;
};

}  // namespace engine
