/*
 * Hides every listed vehicle, then activates and places the one at CarSelector::carIndex, matched
 * by list position alone.
 */
#include "game/car_spawner.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "game/car_selector.hpp"

namespace rivlo {

void CarSpawner::SetActiveCar() {
    for (engine::SceneObject* car : carObjects)
        if (car) car->SetActive(false);
    const std::int32_t index = CarSelector::carIndex;
    const auto count = static_cast<std::int32_t>(carObjects.size());
    // An index out of range and an empty entry both end as null, and all vehicles then stay
    // hidden.
    engine::SceneObject* chosen = index >= 0 && index < count ? carObjects[static_cast<std::size_t>(index)] : nullptr;
    if (!chosen) {
        log().Error("Geçersiz carIndex: " + std::to_string(index));
        return;
    }
    chosen->SetActive(true);
    // Without a spawn point the vehicle keeps the pose it has.
    if (spawnPoint) {
        chosen->transform().SetPosition(spawnPoint->position());
        chosen->transform().SetRotation(spawnPoint->rotation());
    }
}

}  // namespace rivlo
