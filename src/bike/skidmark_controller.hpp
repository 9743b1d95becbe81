#pragma once
// Tyre marks of one bike as a single dynamic mesh of quads. A fixed ring of sections is fed by
// both wheels; each new section of a trail is joined to the previous one by a quad as wide as
// the tyre whose vertex alpha carries the slip strength. When the ring is full the oldest slot
// is reused. The mesh is uploaded at most once per frame, after every frame step, so a frame
// costs one upload however many sections were laid.
#include <memory>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_material.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class MeshFilter;
class MeshRenderer;
}  // namespace engine

namespace rivlo {

// One stored point of a trail with the edges of the quad that ends at it.
struct SkidMarkSection {
    engine::Vector3 Pos;       // centre of the mark, lifted off the ground
    engine::Vector3 Normal;    // ground normal
    engine::Vector4 Tangent;   // sideways direction, w = 1
    engine::Vector3 Posl;      // left edge
    engine::Vector3 Posr;      // right edge
    engine::Color32 Colour{0, 0, 0, 0};
    int LastIndex = 0;         // previous section of the same trail, -1 when this one begins it
};

class SkidmarkController : public engine::Component {
public:
    static constexpr const char* kTypeName = "SkidmarkController";
    static constexpr const char* kDescription = "Builds the skidmark mesh from the marks that the wheels lay.";

    static constexpr int MaxSkidMarks = 2048;
    static constexpr float contact_Offset = 0.02f;   // marks float this far above the ground
    static constexpr float MinDistance = 0.25f;      // closer points are not stored
    static constexpr float MinDistanceSquare = MinDistance * MinDistance;
    static constexpr float MaxSqrGap = MinDistanceSquare * 10;  // a longer gap starts a new trail
    static constexpr float MaxOpacity = 1;
    static constexpr int kVerticesPerSection = 4;
    static constexpr int kIndicesPerSection = 6;

    std::shared_ptr<engine::RenderMaterial> SkidmarkMaterial;
    float SkidmarkWidth = 0.5f;  // the bike sets it to its rear tyre width before its first frame

    // Lays a mark of strength `opacity` (0 ... 1) at `pos` on ground of `normal`, continuing the
    // trail whose last section is `lastIndex` (-1: a new trail). Returns the slot used,
    // `lastIndex` when the point was too close to the previous one to store, or -1 when nothing
    // was laid (the caller's trail is broken).
    int AddSkidMark(engine::Vector3 pos, engine::Vector3 normal, float opacity, int lastIndex);
    // The same with an explicit vertex colour; an alpha of 0 lays nothing.
    int AddSkidMark(engine::Vector3 pos, engine::Vector3 normal, engine::Color32 colour, int lastIndex);

    // Read access for tools and tests.
    int nextSlot() const { return markIndex; }
    // Whether the ring and its mesh exist (AddSkidMark makes them on first use otherwise).
    bool prepared() const { return !skidmarks.empty(); }
    const SkidMarkSection& section(int slot) const { return skidmarks[static_cast<std::size_t>(slot)]; }
    const std::shared_ptr<engine::Mesh>& mesh() const { return marksMesh; }
    // Uploads of the arrays to the mesh since creation.
    int uploadCount() const { return uploads; }

    void OnCreate() override;
    void OnStart() override;
    void OnAfterFrame() override;

    static void Reflect(engine::Reflector<SkidmarkController>& r);

private:
    // Builds the ring, the arrays, the mesh and the renderer once; marks laid before the first
    // frame (by a bike created in the same load) find everything in place.
    void Prepare();
    void UpdateSkidmarksMesh();
    void Upload();
    bool UploadChangedSlots(engine::Mesh& m) const;

    int markIndex = 0;  // slot the next section takes
    std::vector<SkidMarkSection> skidmarks;
    std::shared_ptr<engine::Mesh> marksMesh;
    engine::MeshRenderer* mr = nullptr;
    engine::MeshFilter* mf = nullptr;
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Vector3> normals;
    std::vector<engine::Vector4> tangents;
    std::vector<engine::Color32> colors;
    std::vector<engine::Vector2> uvs;
    std::vector<int> triangles;
    bool meshUpdated = false;
    // Slots rewritten since the last upload (a wrap of the ring within one frame spans it
    // all): only they are copied to the mesh.
    int changedFirst = -1;
    int changedLast = -1;
    bool haveSetBounds = false;
    engine::Color32 black{0, 0, 0, 255};  // colour of the next mark; its alpha is rewritten per mark
    int uploads = 0;
};

}  // namespace rivlo
