/*
 * Fills one type registry by passing it to the register function of each of ten engine modules in
 * turn.
 */
#include "engine/animation/register_animation_types.hpp"
#include "engine/audio/audio_types.hpp"
#include "engine/camera/camera_types.hpp"
#include "engine/physics/physics_registration.hpp"
#include "engine/render/mesh_types.hpp"
#include "engine/rigging/rigging_types.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/splines/spline_types.hpp"
#include "engine/terrain/terrain_types.hpp"
#include "engine/ui/register_ui_types.hpp"

namespace engine {

// Declared here instead of through an included header, so the namespace and parameters must match
// the definition or the program will not link.
void RegisterAdsTypes(TypeRegistry& registry);

// Each engine module with components adds a line here.
void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterPhysicsTypes(registry);
    RegisterUiTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterRenderTypes(registry);
    RegisterRiggingTypes(registry);
    RegisterCameraTypes(registry);
    RegisterAudioTypes(registry);
    RegisterAdsTypes(registry);
    RegisterTerrainTypes(registry);
    RegisterSplineTypes(registry);
}

}  // namespace engine
