/*
 * Fills the type registry it is given: first the game and bike components one by one, then the
 * terrain and ambiance families through helper functions that receive the same registry. It holds
 * no state of its own, so the registry is the sole place where its effect shows.
 */
#include "game_registry.hpp"

#include "ambiance/ambiance_types.hpp"
#include "bike/bike_input_provider.hpp"
#include "bike/bike_switcher.hpp"
#include "bike/biker_animation_controller.hpp"
#include "bike/biker_animation_targets.hpp"
#include "bike/biker_rig_references.hpp"
#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/ragdoll_reference.hpp"
#include "bike/reset_bike.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "bike/skidmark_controller.hpp"
#include "bike/ui_button_rivlo.hpp"
#include "engine/scene/type_registry.hpp"
#include "game/camera_freeflight.hpp"
#include "game/car_selector.hpp"
#include "game/car_spawner.hpp"
#include "game/level_manager.hpp"
#include "game/orvane_ads.hpp"
#include "game/kazasesi.hpp"
#include "game/oto_soundtrack_sc.hpp"
#include "game/quality_sc.hpp"
#include "game/soundtrack_manager.hpp"
#include "terrain/copy/register_copy_types.hpp"
#include "terrain/core/register_height_types.hpp"
#include "terrain/core/register_stamp_types.hpp"
#include "terrain/core/register_splat_types.hpp"
#include "terrain/trees/register_tree_types.hpp"
#include "terrain/core/register_scatter_types.hpp"
#include "terrain/core/terrain_core_types.hpp"
#include "terrain/splines/register_spline_types.hpp"
#include "terrain/roads/register_road_types.hpp"

namespace rivlo {

// The registry is borrowed for the duration of the call. A component listed here needs its full
// definition, which is why the header of each one is included above; a forward declaration would
// not be enough to reach its static members.
void RegisterGameTypes(engine::TypeRegistry& registry) {
    registry.Register<LevelManager>();
    registry.Register<OrvaneAds>();
    registry.Register<CarSelector>();
    registry.Register<CarSpawner>();
    registry.Register<QualitySC>();
    registry.Register<OtoSoundtrackSC>();
    // The call passes nothing but the type. What describes the component sits in the class itself,
    // here as the static kTypeName, kDescription and Reflect of SoundtrackManager.
    registry.Register<SoundtrackManager>();
    registry.Register<Kazasesi>();
    registry.Register<CameraFreeflight>();
    registry.Register<RivloBikeController>();
    registry.Register<SkidmarkController>();
    registry.Register<BikeInputProvider>();
    registry.Register<UiButton_Rivlo>();
    registry.Register<BikerAnimationController>();
    registry.Register<BikerAnimationTargets>();
    registry.Register<BikerRigReferences>();
    registry.Register<RagdollActivator>();
    registry.Register<RagdollReference>();
    registry.Register<ResetBike>();
    registry.Register<BikeSwitcher>();
    registry.Register<CameraController>();
    // From here on each call hands the registry to another module, which decides for itself what
    // it adds. A type that belongs to one of these families goes into its helper, which leaves
    // this list unchanged.
    RegisterTerrainCoreTypes(registry);
    RegisterStampTypes(registry);
    RegisterHeightStampTypes(registry);
    RegisterSplatStampTypes(registry);
    RegisterTreeTypes(registry);
    RegisterScatterStampTypes(registry);
    RegisterSplineTypes(registry);
    RegisterCopyTypes(registry);
    RegisterRoadTypes(registry);
    RegisterAmbianceTypes(registry);
}

}  // namespace rivlo
