#pragma once
// Turns the button on its object into a graphics-quality switch: each press moves to the
// next quality level, stores it under "QualityLevel" and shows the current and next level.
#include <cstdint>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace rivlo {

class QualitySC : public engine::Component {
public:
    static constexpr const char* kTypeName = "QualitySC";
    static constexpr const char* kDescription = "The quality button: steps through the quality levels and stores the choice.";

    engine::Button* button = nullptr;
    engine::Text* buttonText = nullptr;
    std::int32_t totalQualityLevels = 0;

    void OnStart() override;

    static void Reflect(engine::Reflector<QualitySC>& r) {
        r.State("totalQualityLevels", &QualitySC::totalQualityLevels);
    }

private:
    void ChangeQuality();
    void UpdateButtonText();
};

}  // namespace rivlo
