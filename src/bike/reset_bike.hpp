#pragma once
// Two on-screen buttons acting on the bike the switcher reports as current: bring a crashed
// bike back where it lies, or put the bike back at its parent's origin, crashed or not.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Button;
}

namespace rivlo {

class BikeSwitcher;

class ResetBike : public engine::Component {
public:
    static constexpr const char* kTypeName = "ResetBike";
    static constexpr const char* kDescription = "Gets a crashed bike up where it lies, or resets it to the start.";

    BikeSwitcher* bikeSwitcher = nullptr;
    engine::Button* UnRagdollBikeButton = nullptr;
    engine::Button* resetBikeButton = nullptr;

    void UnRagdollBike();
    void ResetCurrentBike();

    void OnStart() override;

    static void Reflect(engine::Reflector<ResetBike>& r);
};

}  // namespace rivlo
