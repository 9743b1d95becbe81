/*
 * Drives a road system from its enable, disable and destroy hooks and lays out the intersections
 * and materials that depend on it. Enabling may generate first the roads, then the intersections,
 * then switches colliders on; in either case it ends by pushing the template material to the
 * overrides. An override looks up its system through its parents and takes a material from the
 * system's materialInstances, which is the state that pieces share. Intersections keep handles to
 * their overlay copies so that the next Generate can replace them.
 */
#include "terrain/roads/road_system.hpp"

#include "engine/physics/mesh_collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/roads/road.hpp"
#include "terrain/splines/spline_path.hpp"

namespace rivlo {

// ---------------------------------------------------------------------------------------------
// RoadSystem

void RoadSystem::Reflect(engine::Reflector<RoadSystem>& r) {
    // materialInstances is left out because it is run-time state, filled on demand by
    // RoadMaterialOverride::Override.
    r.Field("hideGeneratedObjects", &RoadSystem::hideGeneratedObjects)
        .Field("generateAtLoad", &RoadSystem::generateAtLoad)
        .Field("contentID", &RoadSystem::contentID)
        .Field("systemConfig", &RoadSystem::systemConfig)
        .Field("splinePath", &RoadSystem::splinePath)
        .Field("templateMaterial", &RoadSystem::templateMaterial);
}

void RoadSystem::OnEnable() {
    if (generateAtLoad) {
        // Generation comes before the colliders, since EnableRoadColliders walks road->children
        // and has to find the pieces of this build there.
        ReGenerateRoads();
        EnableRoadColliders();
    }
    // Runs without generateAtLoad too, so pieces already in the scene still get the template
    // material.
    UpdateAll();
}

void RoadSystem::OnDisable() {
    if (Geoloom* composer = Geoloom::instance(world())) composer->Invalidate(std::nullopt, InvalidateType::All);
    // The cache is cleared by world, not by system, so the call is not limited to the roads of
    // this one.
    Road::ClearCache(world());
}

void RoadSystem::OnDestroy() { Road::ClearCache(world()); }

namespace {

// The enabled components of type T below `root` whose objects are active up to it. While a
// loaded tree comes to life its children are not yet marked active when the root's enable hook
// runs, so their own flags are read instead.
template <typename T>
std::vector<T*> ActiveBelow(engine::SceneObject& root) {
    std::vector<T*> all, out;
    root.GetComponentsInChildren(all, true);
    for (T* c : all) {
        bool active = c->enabled();
        // The walk stops below the root, whose own flag is not tested. One inactive object on the
        // way up is enough to reject the component.
        for (engine::Transform* t = &c->transform(); active && t && t != &root.transform(); t = t->parent())
            active = t->sceneObject().activeSelf();
        if (active) out.push_back(c);
    }
    return out;
}

}  // namespace

void RoadSystem::ReGenerateRoads() {
    for (Road* road : ActiveBelow<Road>(sceneObject())) road->Generate(this, true);
    for (Intersection* i : ActiveBelow<Intersection>(sceneObject())) i->Generate(this);
}

void RoadSystem::UpdateAll() { UpdateMaterialOverrides(); }

void RoadSystem::UpdateMaterialOverrides() {
    // Without a template the pieces keep the material they have.
    if (!templateMaterial) return;
    std::vector<RoadMaterialOverride*> overrides;
    sceneObject().GetComponentsInChildren(overrides, true);
    for (RoadMaterialOverride* o : overrides) o->Override(templateMaterial);
}

void RoadSystem::EnableRoadColliders() {
    std::vector<engine::MeshCollider*> colliders;
    for (Road* road : ActiveBelow<Road>(sceneObject())) {
        road->sceneObject().GetComponentsInChildren(colliders, true);
        // Pieces live under the road's spline container, which may sit elsewhere.
        for (const engine::ObjectHandle& h : road->children)
            if (engine::SceneObject* o = h.Get()) o->GetComponentsInChildren(colliders, true);
    }
    for (engine::MeshCollider* c : colliders) c->SetEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Connectors and intersections

void Connector::Reflect(engine::Reflector<Connector>& r) {
    r.Field("config", &Connector::config).Field("color", &Connector::color);
}

void ConnectionPoint::Reflect(engine::Reflector<ConnectionPoint>& r) {
    r.Field("connector", &ConnectionPoint::connector)
        .Field("owner", &ConnectionPoint::owner)
        .Field("container", &ConnectionPoint::container)
        .Field("road", &ConnectionPoint::road)
        .Field("front", &ConnectionPoint::front);
}

void Intersection::Reflect(engine::Reflector<Intersection>& r) {
    r.Field("modifiesTerrain", &Intersection::modifiesTerrain)
        .Field("connectionPoints", &Intersection::connectionPoints)
        .Field("defaultChoiceData", &Intersection::defaultChoiceData)
        .Field("config", &Intersection::config)
        .Field("splineForAreaEffects", &Intersection::splineForAreaEffects);
}

void Intersection::Generate(RoadSystem* rs) {
    if (!rs) rs = sceneObject().GetComponentInParent<RoadSystem>();
    // The copies of the last run go first, so generating twice does not stack overlays. A handle
    // whose object is already gone gives null and is skipped.
    for (const engine::ObjectHandle& h : spawns)
        if (engine::SceneObject* o = h.Get()) world().DestroyImmediate(*o);
    spawns.clear();
    for (const OverlayEntry& entry : defaultChoiceData.overlayEntries) {
        if (!entry.templ) continue;
        engine::SceneObject& copy = world().Instantiate(*entry.templ, transform());
        // The copy is a child of the intersection, so a zero position and identity rotation put it
        // exactly at the intersection's place, whatever offset the template had. Its scale is not
        // touched.
        copy.transform().SetLocalPosition(engine::Vector3::Zero());
        copy.transform().SetLocalRotation(engine::Quaternion::Identity());
        Road::SetHideFlags(&copy, rs);
        spawns.push_back(copy.handle());
    }
}

// ---------------------------------------------------------------------------------------------
// Material overrides

void RoadMaterialOverride::Reflect(engine::Reflector<RoadMaterialOverride>& r) {
    r.Field("meshRenderer", &RoadMaterialOverride::meshRenderer).Field("maskTexture", &RoadMaterialOverride::maskTexture);
}

void RoadMaterialOverride::OnEnable() {
    if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
    if (RoadSystem* rs = sceneObject().GetComponentInParent<RoadSystem>(); rs && rs->templateMaterial)
        Override(rs->templateMaterial);
}

void RoadMaterialOverride::Override(const std::shared_ptr<engine::RenderMaterial>& m) {
    RoadSystem* rs = sceneObject().GetComponentInParent<RoadSystem>();
    if (!rs || !m || !meshRenderer || maskTexture.empty()) return;
    // The reference points into the map, so filling it below also stores the new copy. Pieces with
    // the same mask texture get the same material: ten pieces using two masks need two copies.
    std::shared_ptr<engine::RenderMaterial>& instance = rs->materialInstances[maskTexture];
    if (!instance) instance = std::make_shared<engine::RenderMaterial>(*m);
    meshRenderer->SetMaterial(instance);
    *instance = *m;
    // The assignment above copies the whole template again, so that later edits to it reach the
    // shared copy. It also replaces the copy's textures, which is why the mask has to be set after
    // it.
    instance->SetTexture("_Mask", maskTexture);
}

}  // namespace rivlo
