/*
 * Gives the scene tests two component types and the steps that bring scene text into a world.
 * Gadget covers many kinds of field, from plain numbers to a curve, references and an event list,
 * and Counter is what its reference and events act on. A test creates a World from
 * TestWorldSettings, calls RegisterTestTypes and only then loads text, which uses the type and
 * field names given here.
 */
#pragma once
// Component types and helpers shared by the scene tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/assets.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine::testing {

enum class Mood { Calm, Angry };
// The pointer only selects the overload for Mood and is never read. The array is static because
// the returned span doesn't own its elements.
inline std::span<const EnumEntry> EnumEntries(Mood*) {
    static const EnumEntry entries[] = {{0, "Calm"}, {1, "Angry"}};
    return entries;
}

struct Limits {
    float low = -1;
    float high = 1;
    static void Reflect(Reflector<Limits>& r) { r.Field("low", &Limits::low).Field("high", &Limits::high); }
};

struct Counter : Component {
    static constexpr const char* kTypeName = "Counter";
    int count = 0;
    float step = 1;
    // The step is cut to a whole number before it is added: 3 adds 3, 2.9 adds 2.
    void Add() { count += static_cast<int>(step); }
    void AddAmount(int n) { count += n; }
    static void Reflect(Reflector<Counter>& r) {
        r.Field("count", &Counter::count).Field("step", &Counter::step).Operation("Add", &Counter::Add).Operation("AddAmount", &Counter::AddAmount);
    }
};

struct Gadget : Component {
    static constexpr const char* kTypeName = "Gadget";
    float speed = 2.5f;
    bool armed = false;
    std::string label = "none";
    Vector3 offset{0, 1, 0};
    Color tint = Color::White();
    Mood mood = Mood::Calm;
    Limits limits;
    std::vector<float> weights;
    Curve response = Curve::Flat({{0, 0}, {1, 1}});
    LayerMask mask;
    Transform* target = nullptr;
    Counter* counter = nullptr;
    EventList onFire;
    float state = 0;  // not serialized
    static void Reflect(Reflector<Gadget>& r) {
        r.Field("speed", &Gadget::speed)
            .Field("armed", &Gadget::armed)
            .Field("label", &Gadget::label)
            .Field("offset", &Gadget::offset)
            .Field("tint", &Gadget::tint)
            .Field("mood", &Gadget::mood)
            .Field("limits", &Gadget::limits)
            .Field("weights", &Gadget::weights)
            .Field("response", &Gadget::response)
            .Field("mask", &Gadget::mask)
            .Field("target", &Gadget::target)
            .Field("counter", &Gadget::counter)
            .Field("onFire", &Gadget::onFire)
            .State("state", &Gadget::state);
    }
};

inline WorldSettings TestWorldSettings(const std::string& name) { return IsolatedWorldSettings(name); }

inline void RegisterTestTypes(World& world) {
    world.types().Register<Counter>();
    world.types().Register<Gadget>();
}

// An output stream doesn't create missing folders, so they are made first. A file already there is
// replaced, which lets a test break a scene after setup.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Loads scene text into the world as the active scene; fails the test on error.
inline void LoadSceneText(World& world, const std::string& text) {
    SceneFileContent content;
    std::string error;
    // A failed ASSERT leaves only this function, so the calling test carries on with nothing
    // attached.
    ASSERT_TRUE(ReadSceneText(world, text, "test.json", content, error)) << error;
    // All roots are attached before the first is awakened, so whatever runs while awakening finds
    // the others in the world.
    for (SceneObject* o : content.roots) world.AttachRoot(*o);
    for (SceneObject* o : content.roots) world.Awaken(*o);
}

}  // namespace engine::testing
