#pragma once
// Plays one randomly chosen crash clip, once in the life of its object.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class AudioSource;
}

namespace rivlo {

class Kazasesi : public engine::Component {
public:
    static constexpr const char* kTypeName = "Kazasesi";
    static constexpr const char* kDescription = "The crash sound: plays one randomly chosen crash clip, once in the life of its object.";

    std::vector<std::shared_ptr<engine::AudioClip>> kazaseslist;
    engine::AudioSource* audioSource = nullptr;
    bool sesCaldi = false;

    void CarpmaSesiCal();

    void OnStart() override;

    static void Reflect(engine::Reflector<Kazasesi>& r);
};

}  // namespace rivlo
