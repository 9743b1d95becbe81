#pragma once
// A world for the ambience tests: the game's types, a capture of everything the headless
// back end mixes, every audio event of every frame, and helpers to place areas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ambiance/ambiance_mgr.hpp"
#include "ambiance/ambient.hpp"
#include "ambiance/ambient_area.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/audio_test_support.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"
#include "support/test_world.hpp"

namespace rivlo::testing {

inline constexpr float kFrame = 0.02f;  // s per tick

class AmbianceTest : public ::testing::Test {
protected:
    AmbianceTest() : world(engine::testing::IsolatedWorldSettings("ambiance")), audio(world.system<engine::AudioSystem>()) {
        RegisterGameTypes(world.types());
        audio.SetHeadlessSink([this](std::span<const float> block) {
            for (std::size_t i = 0; i + 1 < block.size(); i += 2) left.push_back(block[i]);
        });
    }

    // An area on a new object at `position`; its fields are set before it is enabled.
    AmbientArea& AddArea(const std::string& name, AmbianceFalloff falloff, std::shared_ptr<Ambient> ambient = nullptr,
                         engine::Vector3 position = {}, engine::Vector3 scale = engine::Vector3::One()) {
        engine::SceneObject& o = world.CreateObject(name);
        o.SetActive(false);
        o.transform().SetPosition(position);
        o.transform().SetLocalScale(scale);
        auto& area = o.AddComponent<AmbientArea>();
        area.falloff = falloff;
        area.ambient = std::move(ambient);
        o.SetActive(true);
        return area;
    }

    // A `Spline` or `SplineArea` area over the splines of `container`.
    AmbientArea& AddSplineArea(const std::string& name, AmbianceFalloff falloff, engine::SplineContainerComponent& container,
                               engine::Vector2 falloffParams, engine::Vector2 band = {}, engine::Vector2 bandFade = {}) {
        engine::SceneObject& o = world.CreateObject(name);
        o.SetActive(false);
        auto& area = o.AddComponent<AmbientArea>();
        area.falloff = falloff;
        area.falloffParams = falloffParams;
        area.spline = &container;
        area.worldHeightRange = band;
        area.worldHeightFalloff = bandFade;
        o.SetActive(true);
        return area;
    }

    // Ticks `n` frames, keeping every audio event.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            world.Tick(kFrame);
            ++frame;
            for (const engine::AudioEvent& e : audio.lastFrame().events) events.push_back({frame, e});
        }
    }

    // Root objects of that name.
    int CountObjects(const std::string& name) const {
        int n = 0;
        for (engine::SceneObject* r : world.roots()) n += r->name() == name && !r->destroyed() ? 1 : 0;
        return n;
    }
    // Audio sources on the background holder.
    int BackgroundSources() {
        engine::SceneObject* holder = world.Find("Sound");
        std::vector<engine::AudioSource*> sources;
        if (holder) holder->GetComponents(sources);
        return static_cast<int>(sources.size());
    }

    struct FrameEvent {
        int frame;
        engine::AudioEvent event;
    };
    std::vector<FrameEvent> Events(engine::AudioEventKind kind) const {
        std::vector<FrameEvent> out;
        for (const FrameEvent& e : events)
            if (e.event.kind == kind) out.push_back(e);
        return out;
    }

    engine::World world;
    engine::AudioSystem& audio;
    std::vector<float> left;
    std::vector<FrameEvent> events;
    int frame = 0;
};

inline std::shared_ptr<Ambient> BackgroundOf(std::vector<std::shared_ptr<engine::AudioClip>> loops) {
    auto a = std::make_shared<Ambient>();
    a->name = "Test";
    a->backgroundLoops = std::move(loops);
    return a;
}

inline std::shared_ptr<Ambient> OneShotsOf(RandomSound sound) {
    auto a = std::make_shared<Ambient>();
    a->name = "Test";
    a->randomSounds.push_back(std::move(sound));
    return a;
}

}  // namespace rivlo::testing
