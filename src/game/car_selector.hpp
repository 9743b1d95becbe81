#pragma once
// The vehicle choice of the menu: shows one vehicle of the list at a time. The chosen
// position is kept for the whole process and read by CarSpawner in the riding scene.
#include <cstdint>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class CarSelector : public engine::Component {
public:
    static constexpr const char* kTypeName = "CarSelector";
    static constexpr const char* kDescription = "The menu's vehicle choice: shows one of its vehicles and remembers the index across scenes.";

    std::vector<engine::SceneObject*> carObjects;
    static std::int32_t carIndex;

    void NextCar();
    void PreviousCar();

    void OnStart() override;

    static void Reflect(engine::Reflector<CarSelector>& r) {
        r.Field("carObjects", &CarSelector::carObjects)
            .Operation("NextCar", &CarSelector::NextCar)
            .Operation("PreviousCar", &CarSelector::PreviousCar);
    }

private:
    void DisplayCar();
};

}  // namespace rivlo
