#pragma once
// What an ambient area plays: an ambient description (a data asset) of background loops and
// random one-shots.
//
//   {"type": "Ambient", "fields": {"name": "Woods", "backgroundLoops": ["audio/woods.wav"],
//     "randomSounds": [{"clips": ["audio/bird_1.wav"], "delay": 4, "volume": 0.5, ...}]}}
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer_group_asset.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

// A sound played at random around the area or the listener. Every field starts at 0 or
// empty: an ambient description sets what it uses.
struct RandomSound {
    static constexpr const char* kTypeName = "RandomSound";

    std::vector<std::shared_ptr<engine::AudioClip>> clips;  // one is chosen at random for each play
    float playerRadius = 0;     // m; above 0: placed around the listener within this radius
    float minimumDistance = 0;  // m; above 0: a closer play is pushed out to this distance
    float delay = 0;            // s, average time between plays
    float delayVariance = 0;    // s, spread of the delay
    float volume = 0;           // level of a play
    float volumeVariance = 0;
    float pitch = 0;            // 1 is unchanged
    float pitchVariance = 0;
    float spacialization = 0;   // 0 flat (2D) .. 1 fully positioned (3D)

    static void Reflect(engine::Reflector<RandomSound>& r) {
        r.Field("clips", &RandomSound::clips)
            .Field("playerRadius", &RandomSound::playerRadius)
            .Field("minimumDistance", &RandomSound::minimumDistance)
            .Field("delay", &RandomSound::delay)
            .Field("delayVariance", &RandomSound::delayVariance)
            .Field("volume", &RandomSound::volume)
            .Field("volumeVariance", &RandomSound::volumeVariance)
            .Field("pitch", &RandomSound::pitch)
            .Field("pitchVariance", &RandomSound::pitchVariance)
            .Field("spacialization", &RandomSound::spacialization);
    }
};

struct Ambient {
    static constexpr const char* kTypeName = "Ambient";

    std::string name;  // the asset's name, used in messages
    std::shared_ptr<engine::AudioMixerGroupAsset> outputGroup;  // none: the master group
    std::vector<RandomSound> randomSounds;
    std::vector<std::shared_ptr<engine::AudioClip>> backgroundLoops;  // played one after another in random order
    float backgroundVolume = 1;  // 0..1, level of the background loops

    static void Reflect(engine::Reflector<Ambient>& r) {
        r.Field("name", &Ambient::name)
            .Field("outputGroup", &Ambient::outputGroup)
            .Field("randomSounds", &Ambient::randomSounds)
            .Field("backgroundLoops", &Ambient::backgroundLoops)
            .Field("backgroundVolume", &Ambient::backgroundVolume);
    }
};

}  // namespace rivlo
