#pragma once
// Where the world is heard from: the mixer hears from this component's transform. With more
// than one enabled listener the one enabled first is used; with none, the world is heard from
// the origin facing +z.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class AudioSystem;

class AudioListener : public Component {
public:
    static constexpr const char* kTypeName = "AudioListener";
    static constexpr const char* kDescription = "Where sound is heard from; sources are panned and attenuated relative to it.";

    static void Reflect(Reflector<AudioListener>&) {}

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem* system_ = nullptr;
};

}  // namespace engine
