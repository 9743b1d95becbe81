/*
 * Prepares what the mesh stamp kernel needs and runs it over a terrain tile. Capturing scans the
 * target's mesh filters, boxes their world vertices, fits a camera to that box and rasterises the
 * depth image; this has to come before a stamp can be applied. Applying measures the target again,
 * derives the matrix and height range that place the image on the tile, and blits. The two halves
 * agree only through the same box and range formulas, so a change to one must be made in the
 * other.
 */
#include "terrain/core/mesh_stamp.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/render/lod_group.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/height_stamp_common.hpp"
#include "terrain/core/mesh_stamp_kernel.hpp"
#include "terrain/core/stamp_data.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {

using engine::Bounds;
using engine::Vector3;

namespace {

constexpr engine::EnumEntry kResolutions[] = {{32, "k32"},   {64, "k64"},     {128, "k128"},  {256, "k256"},
                                              {512, "k512"}, {1024, "k1024"}, {2048, "k2048"}};
constexpr engine::EnumEntry kBlendModes[] = {{0, "Add"}, {1, "Subtract"}, {2, "Fillaround"}, {3, "Connect"}};

// The mesh filters of go's hierarchy that a stamp uses, in hierarchy order.
void CollectFilters(engine::SceneObject& go, engine::Log* log, std::vector<engine::MeshFilter*>& out) {
    out.clear();
    std::vector<engine::MeshFilter*> all;
    go.GetComponentsInChildren(all, true);
    for (engine::MeshFilter* f : all) {
        // Under a level-of-detail group only the most detailed level counts.
        if (const auto* lod = f->sceneObject().GetComponentInParent<engine::LodGroup>(true); lod && !lod->InFirstLevel(f->sceneObject()))
            continue;
        if (f->mesh()) {
            out.push_back(f);
        } else if (log) {
            log->Error("Mesh Filter in game object " + f->sceneObject().name() +
                       " is not read/write, cannot use for mesh stamp");
        }
    }
}

// Walks the transformed vertices, so the box stays tight for a rotated mesh, at a cost that grows
// with the vertex count. The padding is split over both sides: blur 2.7 gives 4 · 2 + 3 = 11, so
// the x and z extents grow by 5.5 each, while y stays exact.
Bounds BoundsOf(const std::vector<engine::MeshFilter*>& filters, float blur) {
    Bounds b;
    bool first = true;
    for (const engine::MeshFilter* f : filters) {
        const engine::Matrix4x4& m = f->transform().localToWorldMatrix();
        for (const Vector3& v : f->mesh()->vertices()) {
            const Vector3 p = m.MultiplyPoint3x4(v);
            // The first point has to seed the box; growing the default box instead would pull the
            // origin into it.
            if (first) b = Bounds(p, {});
            else b.Encapsulate(p);
            first = false;
        }
    }
    if (first) return {};
    const float pad = 4.0f * std::trunc(blur) + 3.0f;
    b.extents.x += pad * 0.5f;
    b.extents.z += pad * 0.5f;
    return b;
}

}  // namespace

// The pointer is not read: its type picks the overload.
std::span<const engine::EnumEntry> EnumEntries(MeshStamp::Resolution*) { return kResolutions; }
std::span<const engine::EnumEntry> EnumEntries(MeshStamp::BlendMode*) { return kBlendModes; }

void MeshStamp::Reflect(engine::Reflector<MeshStamp>& r) {
    Stamp::ReflectStamp(r);
    r.Field("targetObject", &MeshStamp::targetObject)
        .Field("hideRenderers", &MeshStamp::hideRenderers)
        .Field("offset", &MeshStamp::offset)
        .Field("heightScale", &MeshStamp::heightScale)
        .Field("heightClamp", &MeshStamp::heightClamp)
        .Field("resolution", &MeshStamp::resolution)
        .Field("falloff", &MeshStamp::falloff)
        .Field("blur", &MeshStamp::blur)
        .Field("blendMode", &MeshStamp::blendMode)
        .Field("connectHeight", &MeshStamp::connectHeight);
}

// An existing material is kept, so this may be called again. Dispose frees nothing; the material
// lives until OnDestroy.
void MeshStamp::Initialize() {
    engine::GpuDevice& gpu = world().gpu();
    EnsureHeightKernels(gpu);
    if (!material) material = gpu.CreateMaterial(kMeshStampShader);
}

// Unlike GetTemplateBounds, this leaves tempFilters alone and passes no log, so bounds queries
// neither change the stamp nor repeat the missing-mesh errors. The target must not be null.
Bounds MeshStamp::TemplateBounds() const {
    std::vector<engine::MeshFilter*> filters;
    CollectFilters(*targetObject, nullptr, filters);
    return BoundsOf(filters, blur);
}

Bounds MeshStamp::GetBounds() const {
    // Bounds decided by the falloff win, even when there is no target.
    if (auto b = FalloffDecidedBounds(falloff, transform())) return *b;
    if (!targetObject) return {};
    const Bounds b = TemplateBounds();
    Bounds out = b;
    out.extents.y = kBoundsHalfHeight;
    return out;
}

void MeshStamp::StripInBuild() {
    if (hideRenderers && targetObject) world().Destroy(*targetObject);
    Stamp::StripInBuild();
}

void MeshStamp::ScanMeshFilters(engine::SceneObject& go) { CollectFilters(go, &world().log(), tempFilters); }

// Overwrites tempFilters as a side effect; its raw pointers are good only while the scanned
// objects live.
Bounds MeshStamp::GetTemplateBounds(engine::SceneObject& go) {
    ScanMeshFilters(go);
    return BoundsOf(tempFilters, blur);
}

// For extents (4, 1.5, 2.5) the half-size is 4 and the far plane 2 · 1.5 + 1 = 4. The view is
// square, so the shorter side leaves empty texels at its borders.
void MeshStamp::FitCameraToTarget(DepthCaptureCamera& camera, const Bounds& bounds) const {
    const Vector3 c = bounds.center, e = bounds.extents;
    camera.lookingDown = blendMode == BlendMode::Add;
    camera.position = camera.lookingDown ? Vector3{c.x, c.y + e.y + 1 + DepthCaptureCamera::kLift, c.z}
                                         : Vector3{c.x, c.y - e.y - 1 + DepthCaptureCamera::kLift, c.z};
    camera.nearPlane = 0.5f;
    camera.farPlane = 2 * e.y + 1;
    camera.halfSize = 0.5f * std::max(2 * e.x, 2 * e.z);
}

void MeshStamp::RenderCamera(const DepthCaptureCamera& camera, engine::Texture& texture) {
    std::vector<CapturedMesh> meshes;
    if (targetObject) {
        ScanMeshFilters(*targetObject);
        for (engine::MeshFilter* f : tempFilters) meshes.push_back({f->mesh(), f->transform().localToWorldMatrix()});
    }
    const Bounds b = BoundsOf(tempFilters, blur);
    // The encoding range: half a unit beyond the box at each end, hence a span of height + 1.
    // ApplyHeightStamp sends the same three numbers as "_YBounds" to decode the texels, so both
    // must change together.
    const Vector3 yBounds{b.center.y - b.extents.y - 0.5f, b.center.y + b.extents.y + 0.5f, 2 * b.extents.y + 1};
    RasteriseDepth(camera, yBounds, meshes, texture);
}

// The flag is the renderers' new state: false hides them, true shows them.
void MeshStamp::SetHideRenderers(engine::SceneObject& go, bool enabled) {
    std::vector<engine::MeshRenderer*> renderers;
    go.GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* r : renderers) r->SetEnabled(enabled);
}

// The steps depend on each other: the box fits the camera, and the rasteriser needs the camera and
// an image of the right size. Without a target an earlier image is kept.
bool MeshStamp::CaptureTargetDepth() {
    if (!targetObject) return false;
    const Bounds b = GetTemplateBounds(*targetObject);
    FitCameraToTarget(cam, b);
    const int size = static_cast<int>(resolution);
    // The image is square, so comparing the width is enough to notice a changed resolution.
    if (!targetDepthTexture || targetDepthTexture->Width() != size)
        targetDepthTexture = std::make_unique<engine::RenderTexture>(
            engine::TextureDesc{size, size, engine::TextureFormat::R32F, false, true, false}, "MeshStampDepth");
    targetDepthTexture->SetFilter(engine::FilterMode::Point);
    RenderCamera(cam, *targetDepthTexture);
    return true;
}

// Returning false means dest was not written, so the caller must go on using source.
bool MeshStamp::ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest,
                                 HeightmapData& heightmapData, OcclusionData&) {
    // A depth image can outlive its target: without the target there is nothing to place it by.
    if (!targetDepthTexture || !targetObject) return false;
    if (!material) Initialize();
    engine::TerrainTile& tile = *heightmapData.terrain;
    engine::Material& m = *material;
    std::vector<std::string>& keywords = keywordBuilder.keywords;
    // `keywords` refers to the builder's own list, so the falloff's entries and the blend mode's
    // entry below gather in one place. Clearing must come first, or keywords of the previous tile
    // would remain.
    keywordBuilder.Clear();
    m.SetVector("_RealSize", TerrainUtil::ComputeTerrainSize(tile));
    m.SetTexture("_StampTex", targetDepthTexture.get());
    falloff.PrepareTerrain(m, tile, transform(), keywords);
    falloff.PrepareMaterial(m, transform(), keywords);
    m.SetFloat("_BlurSize", blur);
    m.SetFloat("_AlphaMapSize", static_cast<float>(source->Width()));
    m.SetVector("_NoiseUV", NoiseUvOf(tile, GetTerrainScalingFactor(&tile)));

    // Placement follows the target as it stands now, while the image keeps what the last capture
    // saw: a target that was merely moved carries its stamp along without a new capture.
    const Bounds b = GetTemplateBounds(*targetObject);
    const Vector3 local = heightmapData.WorldToTerrainMatrix().MultiplyPoint3x4(b.center);
    const engine::TerrainData& data = *tile.terrainData;
    const Vector3 scale = data.heightmapScale();
    const float rh = static_cast<float>(data.heightmapResolution);
    const float e = std::max(2 * b.extents.x, 2 * b.extents.z);
    // Maps tile coordinates to image coordinates, reading from the right: move the box centre to
    // 0, scale so that the box's longer side spans 1, then shift the centre to 0.5. For a 1000
    // wide tile, e = 100 and a centre at 0.25, the coordinate 0.30 becomes 0.05 · 10 + 0.5 = 1,
    // the image's edge. e equals twice the camera's half-size, which keeps image and tile in
    // register.
    m.SetMatrix("_Transform", engine::Matrix4x4::Translate({0.5f, 0.5f, 0}) *
                                  engine::Matrix4x4::Scale({data.size.x / e, data.size.z / e, 0}) *
                                  engine::Matrix4x4::Translate({-local.x / (scale.x * rh), -local.z / (scale.z * rh), 0}));
    m.SetVector("_YBounds", engine::Vector4{b.center.y - b.extents.y - 0.5f, b.center.y + b.extents.y + 0.5f,
                                            2 * b.extents.y + 1, offset});
    m.SetVector("_HeightScaleClamp", Vector3{heightScale, heightClamp.x, heightClamp.y});
    // A neutral value for the other modes, so that a reused material does not keep one from
    // Connect.
    m.SetFloat("_ConnectHeight", 1);
    switch (blendMode) {
        case BlendMode::Connect:
            keywordBuilder.Add("_CONNECT");
            m.SetFloat("_ConnectHeight", connectHeight);
            break;
        // The kernel takes the same path as for Add; the difference lies in the capture, which
        // looks up and so records undersides.
        case BlendMode::Fillaround: keywordBuilder.Add("_FILLAROUND"); break;
        case BlendMode::Subtract: keywordBuilder.Add("_SUBTRACT"); break;
        case BlendMode::Add: break;
    }
    // The tile's world y, so the kernel can turn the world-space surface into tile heights.
    m.SetFloat("_TileWorldY", tile.GetPosition().y);
    // Has to follow the last added keyword and precede the blit, which runs with the material's
    // keywords.
    keywordBuilder.Assign(m);
    world().gpu().Blit(source, *dest, m);
    return true;
}

// Captures only when no image is held, and before the base class is enabled, so that step already
// finds the image.
void MeshStamp::OnEnable() {
    if (targetObject && !targetDepthTexture) CaptureTargetDepth();
    Stamp::OnEnable();
}

// The image and the material are released before the base class is torn down.
void MeshStamp::OnDestroy() {
    targetDepthTexture.reset();
    material.reset();
    Stamp::OnDestroy();
}

}  // namespace rivlo
