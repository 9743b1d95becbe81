#pragma once
// The object stamp: scatters instances of template objects (rocks, bushes, posts) over the
// tiles it covers. Candidates are filtered like trees by "Hidden/Geoloom/ObjectFilter" into
// three targets (position and weight, rotation, scale and template), read back, and placed by
// the spawn processor under the stamp's container in the frames after the composition, at
// most 1,501 a frame.
//
// A composition replaces the stamp's objects on the tiles it composes and keeps those of every
// other tile, so a composition bounded to some tiles loses nothing elsewhere.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/gpu/material.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object_handle.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/stamp.hpp"
#include "terrain/core/tile_dictionary.hpp"

namespace engine {
class Texture2D;
class Template;
}  // namespace engine

namespace rivlo {

// Marks a container as the one of the object stamp whose id equals guid.
class ObjectStampHolder : public engine::Component {
public:
    static constexpr const char* kTypeName = "ObjectStampHolder";
    static constexpr const char* kDescription = "Marks the container an object stamp places its objects under.";
    std::string guid;
    static void Reflect(engine::Reflector<ObjectStampHolder>& r);
};

class ObjectStamp : public Stamp, public IObjectModifier, public ITextureModifier {
public:
    static constexpr const char* kTypeName = "ObjectStamp";
    static constexpr const char* kDescription =
        "Scatters template objects (rocks, bushes, posts) over the tiles it covers where its filters allow.";

    enum class Lock : std::int32_t { None = 0, XY = 1, XZ = 2, YZ = 3, XYZ = 4 };

    // One template's randomisation, as the filter kernel reads it (88 bytes).
    struct Randomization {
        static constexpr const char* kTypeName = "ObjectRandomization";
        static constexpr std::int32_t kDensityByWeightOff = 0x8;  // set: density ignores the weight
        static constexpr std::int32_t kDisabled = 0x10;
        static constexpr std::int32_t kAlignDownhill = 0x20;

        float weight = 0;
        engine::Vector2 weightRange{0, 1};
        engine::Vector2 rotationRangeX{0, 0};
        engine::Vector2 rotationRangeY{0, 360};
        engine::Vector2 rotationRangeZ{0, 0};
        engine::Vector2 scaleRangeX{1, 1};
        engine::Vector2 scaleRangeY{1, 1};
        engine::Vector2 scaleRangeZ{1, 1};
        Lock scaleLock = Lock::XYZ;
        Lock rotationLock = Lock::None;
        float slopeAlignment = 0;
        engine::Vector2 sink{0, 0};
        float scaleMultiplierAtBoundaries = 1;
        std::int32_t flags = 0;

        bool disabled() const { return (flags & kDisabled) != 0; }
        static void Reflect(engine::Reflector<Randomization>& r);
    };

    struct ParentObjectEntry {
        engine::TerrainTile* terrain = nullptr;
        engine::ObjectHandle transform;  // the container
    };
    struct ReturnData {
        engine::RenderTexture* positionWeight = nullptr;
        engine::RenderTexture* rotationIndex = nullptr;
        engine::RenderTexture* scale = nullptr;
    };
    struct SpawnedInstance {
        engine::TerrainTile* terrain = nullptr;
        engine::ObjectHandle object;
    };

    std::string id;  // the container's identity; a new GUID when enabled without one
    bool spawnAsTemplate = false;
    std::vector<Randomization> randomizations;
    bool hideInHierarchy = false;
    int seed = 0;  // drawn as an unsigned 32-bit value
    std::shared_ptr<engine::Texture2D> poissonDisk;
    // A pattern file (RGBA PNG, offsets in R and G) relative to the asset root, loaded into
    // poissonDisk at the first composition; "generated:N" makes an N × N pattern instead.
    std::string poissonDiskImage;
    float poissonDiskStrength = 1;
    float density = 1;
    std::vector<std::shared_ptr<engine::Template>> prototypes;
    bool occludeOthers = true;
    bool occludedByOthers = true;
    float minDistanceFromTree = 0, maxDistanceFromTree = 0;
    float minDistanceFromObject = 0, maxDistanceFromObject = 0;
    float minDistanceFromParent = 0, maxDistanceFromParent = 0;
    bool sdfClamp = false;
    float minHeight = -99999;
    float heightModAmount = 0;
    float heightModWidth = 5;
    std::shared_ptr<engine::TerrainLayer> layer;
    float layerWeight = 0;
    float layerWidth = 5;
    FilterSet filterSet;

    // Run time.
    std::vector<SpawnedInstance> spawnedInstances;  // placed since the tile's last composition
    std::unique_ptr<engine::Material> material;
    std::unique_ptr<engine::Material> heightModMat;
    std::unique_ptr<engine::Material> splatModMat;
    engine::ObjectHandle parentObject;  // the container objects are placed under
    std::vector<ParentObjectEntry> parentObjects;
    TileDictionary<engine::RenderTexture*> sdfs;
    bool destroyOnNextClear = false;
    TileDictionary<ReturnData> returnedRTs;

    static void Reflect(engine::Reflector<ObjectStamp>& r);

    void OnEnable() override;
    void OnDestroy() override;
    void Initialize() override;
    void Dispose() override;
    FilterSet* GetFilterSet() override { return &filterSet; }
    engine::Bounds GetBounds() const override;
    bool IsEnabled() const override { return Stamp::IsEnabled(); }
    void StripInBuild() override { Stamp::StripInBuild(); }

    bool UsesOtherTreeSDF() const override { return minDistanceFromTree > 0 || maxDistanceFromTree > 0; }
    bool UsesOtherObjectSDF() const override { return minDistanceFromObject > 0 || maxDistanceFromObject > 0; }
    bool NeedParentSDF() const override { return minDistanceFromParent > 0 || maxDistanceFromParent > 0; }
    void SetSDF(engine::TerrainTile* t, engine::RenderTexture* rt) override;
    engine::RenderTexture* GetSDF(engine::TerrainTile* t) override;

    void ApplyObjectStamp(ObjectData& td, ObjectJobs& jobs, OcclusionData& od) override;
    // The height and layer effects around the tile's objects.
    void ProcessObjectStamp(ObjectData& td, ObjectJobs& jobs, OcclusionData& od) override;
    void ApplyObjectClear(ObjectData&) override {}
    bool NeedObjectClear() const override { return false; }
    bool NeedCurvatureMap() const override { return filterSet.NeedCurvatureMap(); }
    bool NeedFlowMap() const override { return filterSet.NeedFlowMap(); }
    bool OccludesOthers() const override { return occludeOthers; }
    bool NeedSDF() const override;
    bool ApplyTextureStamp(engine::RenderTexture*, engine::RenderTexture*, engine::RenderTexture*,
                           engine::RenderTexture*, TextureData&, OcclusionData&) override {
        return false;
    }
    void InqTerrainLayers(engine::TerrainTile&, TerrainLayerList& layers) override {
        if (layer) layers.push_back(layer);
    }

    // Destroys the objects placed on `tiles` (every tile when null) and the containers found
    // in the scene for them.
    void ClearSpawnedInstances(const std::vector<engine::TerrainTile*>* tiles = nullptr);
    engine::Transform* FindParentObject(engine::TerrainTile* t) const;
    engine::Transform* FindParentInScene(engine::TerrainTile* t) const;
    // Clears the hide flag of the objects under the containers.
    void RevealHiddenObjects();
    // The container's name: the stamp's object name + " (Container)".
    std::string ContainerName() const;

private:
    void ParentFor(engine::TerrainTile& tile);
    void ApplyHeightEffect(ObjectData& td, OcclusionData& od);
    void ApplyLayerEffect(ObjectData& td, OcclusionData& od);
};

std::span<const engine::EnumEntry> EnumEntries(ObjectStamp::Lock*);

}  // namespace rivlo
