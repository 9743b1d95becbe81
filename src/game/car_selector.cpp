/*
 * Steps a process-wide index through carObjects and shows the entry it points at. Each step ends
 * in DisplayCar, which hides the whole list before it activates one vehicle.
 */
#include "game/car_selector.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"

namespace rivlo {

std::int32_t CarSelector::carIndex = 0;

void CarSelector::OnStart() {
    // Null entries are reported here; DisplayCar passes over them silently while hiding.
    for (engine::SceneObject* car : carObjects) {
        if (car)
            car->SetActive(false);
        else
            log().Error("Nuvaf atanmamış bir araba mevcut!");
    }
    // The index is static, so a new start shows the vehicle chosen earlier in the process.
    DisplayCar();
}

void CarSelector::DisplayCar() {
    for (engine::SceneObject* car : carObjects)
        if (car) car->SetActive(false);
    const auto count = static_cast<std::int32_t>(carObjects.size());
    // An index outside the list or a null entry leaves every vehicle hidden.
    if (carIndex >= 0 && carIndex < count && carObjects[static_cast<std::size_t>(carIndex)])
        carObjects[static_cast<std::size_t>(carIndex)]->SetActive(true);
    else
        log().Error("Geçersiz carIndex: " + std::to_string(carIndex));
}

void CarSelector::NextCar() {
    const auto count = static_cast<std::int32_t>(carObjects.size());
    // An empty list has no next entry: the index stays and DisplayCar reports it.
    if (count > 0) carIndex = (carIndex + 1) % count;
    DisplayCar();
}

void CarSelector::PreviousCar() {
    const auto count = static_cast<std::int32_t>(carObjects.size());
    carIndex = carIndex - 1;
    // With 3 vehicles, stepping back from 0 gives -1, which becomes 2.
    if (carIndex < 0) carIndex = count - 1;
    DisplayCar();
}

}  // namespace rivlo
