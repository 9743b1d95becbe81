#include "game_registry.hpp"

#include "engine/scene/type_registry.hpp"
#include "game/car_selector.hpp"
#include "game/car_spawner.hpp"
#include "game/level_manager.hpp"
#include "game/orvane_ads.hpp"

namespace rivlo {

void RegisterGameTypes(engine::TypeRegistry& registry) {
    registry.Register<LevelManager>();
    registry.Register<OrvaneAds>();
    registry.Register<CarSelector>();
    registry.Register<CarSpawner>();
}

}  // namespace rivlo
