#pragma once
// A world with its audio system, a capture of everything the headless back end mixes, and
// small helpers for the audio scene tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_test_support.hpp"
#include "engine/audio/audio_voice.hpp"
#include "engine/scene/scene_fixture.hpp"
#include "engine/scene/world.hpp"

namespace engine::testing {

inline constexpr float kFrame = 0.02f;            // seconds per tick
inline constexpr std::int64_t kFrameSamples = 960; // DSP samples per tick at 48 kHz

class AudioScene : public ::testing::Test {
protected:
    AudioScene() : world(TestWorldSettings("audio-scene")), audio(world.system<AudioSystem>()) {
        audio.SetHeadlessSink([this](std::span<const float> block) {
            for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
                left.push_back(block[i]);
                right.push_back(block[i + 1]);
            }
        });
    }

    // Adds an audio source with `clip`. On an active object it is enabled before the clip is
    // set, so playOnAwake only shows when the object is activated afterwards.
    AudioSource& AddSource(SceneObject& object, std::shared_ptr<AudioClip> clip, bool playOnAwake = false) {
        auto& s = object.AddComponent<AudioSource>();
        s.SetPlayOnAwake(playOnAwake);
        s.SetClip(std::move(clip));
        return s;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    // Index of the first captured left sample that is not 0, or −1.
    std::int64_t FirstSound(std::size_t from = 0) const {
        for (std::size_t i = from; i < left.size(); ++i)
            if (left[i] != 0.0f) return static_cast<std::int64_t>(i);
        return -1;
    }

    World world;
    AudioSystem& audio;
    std::vector<float> left, right;
};

}  // namespace engine::testing
