#pragma once
// Stamps the meshes of a target object into the terrain: their top surface raises the ground
// (Add), their underside carves it (Subtract), fills the ground up to it and around it
// (Fillaround) or pulls the ground towards it (Connect). The stamp works from a depth image of
// the target, captured on the CPU when the stamp is enabled (CaptureTargetDepth); without an
// image, or without a target, it leaves the heights alone.
#include <memory>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/gpu/material.hpp"
#include "engine/gpu/render_texture.hpp"
#include "terrain/core/falloff_filter.hpp"
#include "terrain/core/mesh_depth_capture.hpp"
#include "terrain/core/stamp.hpp"

namespace engine {
class MeshFilter;
class SceneObject;
}  // namespace engine

namespace rivlo {

class MeshStamp : public Stamp, public IHeightModifier {
public:
    static constexpr const char* kTypeName = "MeshStamp";
    static constexpr const char* kDescription = "Stamps the meshes of a target object into the terrain from a captured depth image.";
    enum class Resolution { k32 = 32, k64 = 64, k128 = 128, k256 = 256, k512 = 512, k1024 = 1024, k2048 = 2048 };
    enum class BlendMode { Add = 0, Subtract = 1, Fillaround = 2, Connect = 3 };

    // Vertical extent of the stamp's bounds: it reaches every tile below and above.
    static constexpr float kBoundsHalfHeight = 499999.5f;

    engine::SceneObject* targetObject = nullptr;  // the object whose meshes are stamped
    bool hideRenderers = false;                   // the target is only a stamp source
    float offset = 0;                             // metres added to the surface
    float heightScale = 1;
    engine::Vector2 heightClamp{0, 1};
    Resolution resolution = Resolution::k256;     // depth image size
    std::unique_ptr<engine::RenderTexture> targetDepthTexture;  // the captured image; not saved
    FalloffFilter falloff;
    float blur = 0;                               // depth-image texels; also pads the footprint
    BlendMode blendMode = BlendMode::Add;
    float connectHeight = 0.9f;
    std::unique_ptr<engine::Material> material;   // created at the first Initialize
    std::vector<engine::MeshFilter*> tempFilters; // the target's meshes, from the last scan
    DepthCaptureCamera cam;                       // the capture camera of the last capture

    static void Reflect(engine::Reflector<MeshStamp>& r);

    void Initialize() override;
    void Dispose() override {}
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    // Destroys the target first when it is only a stamp source.
    void StripInBuild() override;
    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& heightmapData,
                          OcclusionData& od) override;

    // Places the camera above the bounds looking down (Add) or below looking up (other modes),
    // its orthographic half-size half the larger of the bounds' x and z sizes.
    void FitCameraToTarget(DepthCaptureCamera& camera, const engine::Bounds& bounds) const;
    // Clears `texture` and draws the scanned meshes of the target into it.
    void RenderCamera(const DepthCaptureCamera& camera, engine::Texture& texture);
    // Enables or disables every mesh renderer in go's hierarchy.
    static void SetHideRenderers(engine::SceneObject& go, bool enabled);
    // Collects the mesh filters of go's hierarchy into tempFilters (under a level-of-detail
    // group only those of its first level); filters without a mesh are logged and skipped.
    void ScanMeshFilters(engine::SceneObject& go);
    // World bounds of the scanned meshes, grown by 4 · ⌊blur⌋ + 3 in x and z; the empty box at
    // the origin without meshes.
    engine::Bounds GetTemplateBounds(engine::SceneObject& go);
    // The authoring capture of a GPU editor; there is none here.
    engine::Texture* Capture() { return nullptr; }
    // Captures the target's depth image now (at resolution²); false without a target.
    bool CaptureTargetDepth();

    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Bounds TemplateBounds() const;
};

std::span<const engine::EnumEntry> EnumEntries(MeshStamp::Resolution*);
std::span<const engine::EnumEntry> EnumEntries(MeshStamp::BlendMode*);

}  // namespace rivlo
