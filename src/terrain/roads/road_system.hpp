#pragma once
// A road system groups the roads and intersections below it: when enabled with
// generateAtLoad it builds them all at once (and turns their mesh colliders back on), and it
// owns the material copies its pieces' RoadMaterialOverrides share. Intersections lay their
// overlay templates at their own place; connection points tie road ends to them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/render/render_material.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/type_info.hpp"
#include "terrain/roads/road_config.hpp"

namespace engine {
class MeshRenderer;
class SplineContainerComponent;
}  // namespace engine

namespace rivlo {

class SplinePath;
class Road;
class Intersection;

class RoadSystem : public engine::Component {
public:
    static constexpr const char* kTypeName = "RoadSystem";
    static constexpr const char* kDescription = "Builds the roads and intersections below it from their piece templates.";

    bool hideGeneratedObjects = true;
    bool generateAtLoad = false;
    std::string contentID;
    std::shared_ptr<RoadSystemConfig> systemConfig;
    SplinePath* splinePath = nullptr;  // the system's spline path stamp, if any
    std::shared_ptr<engine::RenderMaterial> templateMaterial;
    // One material copy per mask texture.
    std::map<std::string, std::shared_ptr<engine::RenderMaterial>> materialInstances;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void ReGenerateRoads();
    // Override(templateMaterial) on every RoadMaterialOverride below the system.
    void UpdateAll();
    void UpdateMaterialOverrides();
    // Turns every mesh collider below the system's roads on.
    void EnableRoadColliders();

    static void Reflect(engine::Reflector<RoadSystem>& r);
};

class Connector : public engine::Component {
public:
    static constexpr const char* kTypeName = "Connector";
    static constexpr const char* kDescription = "Marks where a road end may attach to an intersection.";
    std::shared_ptr<RoadConfig> config;
    engine::Color color = engine::Color::White();
    static void Reflect(engine::Reflector<Connector>& r);
};

struct ConnectionPoint {
    static constexpr const char* kTypeName = "ConnectionPoint";
    Connector* connector = nullptr;
    Intersection* owner = nullptr;
    engine::SplineContainerComponent* container = nullptr;
    Road* road = nullptr;
    bool front = false;
    static void Reflect(engine::Reflector<ConnectionPoint>& r);
};

class Intersection : public engine::Component {
public:
    static constexpr const char* kTypeName = "Intersection";
    static constexpr const char* kDescription = "Lays its overlay templates where roads meet.";

    bool modifiesTerrain = true;
    std::vector<ConnectionPoint> connectionPoints;
    SplineChoiceData defaultChoiceData;
    std::shared_ptr<RoadConfig> config;
    engine::SplineContainerComponent* splineForAreaEffects = nullptr;
    std::vector<engine::ObjectHandle> spawns;

    void Generate(RoadSystem* rs);
    static void Reflect(engine::Reflector<Intersection>& r);
};

class RoadMaterialOverride : public engine::Component {
public:
    static constexpr const char* kTypeName = "RoadMaterialOverride";
    static constexpr const char* kDescription = "Gives a road piece its road system's material with its own mask texture.";

    engine::MeshRenderer* meshRenderer = nullptr;  // its own object's when missing
    std::string maskTexture;

    void OnEnable() override;
    void Override(const std::shared_ptr<engine::RenderMaterial>& m);
    static void Reflect(engine::Reflector<RoadMaterialOverride>& r);
};

// The road data asset of the editor's material picker; nothing reads it while the game runs.
struct RoadMaterialConfig {
    static constexpr const char* kTypeName = "RoadMaterialConfig";
    struct TemplateMaterial {
        static constexpr const char* kTypeName = "RoadTemplateMaterial";
        std::shared_ptr<engine::RenderMaterial> material;
        std::string preview;
        static void Reflect(engine::Reflector<TemplateMaterial>& r) {
            r.Field("material", &TemplateMaterial::material).Field("preview", &TemplateMaterial::preview);
        }
    };
    std::string contentID;
    std::vector<TemplateMaterial> templateMaterials;
    static void Reflect(engine::Reflector<RoadMaterialConfig>& r) {
        r.Field("contentID", &RoadMaterialConfig::contentID).Field("templateMaterials", &RoadMaterialConfig::templateMaterials);
    }
};

}  // namespace rivlo
