#pragma once
// Keeps exactly one bike of a scene's list active, with its camera rig, and steps forwards and
// backwards through the list; a crashed bike is restored when it is enabled again.
#include <string>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Button;
}

namespace rivlo {

class RivloBikeController;
class RagdollActivator;
class CameraController;

class BikeSwitcher : public engine::Component {
public:
    static constexpr const char* kTypeName = "BikeSwitcher";
    static constexpr const char* kDescription = "Keeps one bike of a list active and steps to the next or previous one.";

    std::vector<RivloBikeController*> bikes;
    engine::Button* nextBikeButton = nullptr;
    engine::Button* previousBikeButton = nullptr;
    int currentBikeIndex = 0;  // run time

    void SwitchToNextBike();
    void SwitchToPreviousBike();
    // The bike at currentBikeIndex; none for an empty list, an index outside it or an empty slot.
    RivloBikeController* GetCurrentBike() const;

    void EnableBike(int index);
    void DisableBike(int index);
    static std::string RemovePrefix(const std::string& name, const std::string& prefix);

    // The bike's crash handler and camera rig: its references, else the components that name it.
    static RagdollActivator* ActivatorOf(RivloBikeController& bike);
    static CameraController* RigOf(RivloBikeController& bike);

    void OnCreate() override;

    static void Reflect(engine::Reflector<BikeSwitcher>& r);

private:
    RivloBikeController* BikeAt(int index) const;
};

}  // namespace rivlo
