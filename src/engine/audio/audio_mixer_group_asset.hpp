#pragma once
// A mixer group as scene data: a data asset (or an inline record in a scene file) naming the
// group, the group it feeds and its starting level. The audio system turns it into a group of
// its mixer by name, so every asset of one name routes into the same group.
#include <memory>
#include <string>

#include "engine/scene/type_info.hpp"

namespace engine {

struct AudioMixerGroupAsset {
    static constexpr const char* kTypeName = "AudioMixerGroup";

    std::string name;                              // empty or "Master": the master group
    std::shared_ptr<AudioMixerGroupAsset> parent;  // null: feeds the master group
    float volume = 1;                              // applied when the group is first made
    bool mute = false;

    static void Reflect(Reflector<AudioMixerGroupAsset>& r) {
        r.Field("name", &AudioMixerGroupAsset::name)
            .Field("parent", &AudioMixerGroupAsset::parent)
            .Field("volume", &AudioMixerGroupAsset::volume)
            .Field("mute", &AudioMixerGroupAsset::mute);
    }
};

}  // namespace engine
