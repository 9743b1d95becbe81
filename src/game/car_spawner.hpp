#pragma once
// Puts the vehicle chosen in the menu on the spawn point of the riding scene.
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class CarSpawner : public engine::Component {
public:
    static constexpr const char* kTypeName = "CarSpawner";
    static constexpr const char* kDescription = "Activates the vehicle chosen in the menu and moves it to the spawn point.";

    std::vector<engine::SceneObject*> carObjects;  // in the menu's order
    engine::Transform* spawnPoint = nullptr;

    void OnCreate() override { SetActiveCar(); }

    static void Reflect(engine::Reflector<CarSpawner>& r) {
        r.Field("carObjects", &CarSpawner::carObjects).Field("spawnPoint", &CarSpawner::spawnPoint);
    }

private:
    void SetActiveCar();
};

}  // namespace rivlo
