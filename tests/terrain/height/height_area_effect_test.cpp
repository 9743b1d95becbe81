// Area effects on a ramp of heights: terraces, a beach shelf at the stamp's world height on a
// tile that does not sit at y = 0, a remap curve, noise, and a noise of type None.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "terrain/core/height_area_effect_stamp.hpp"
#include "terrain/height/height_world.hpp"

using namespace rivlo;
using namespace rivlo::test;
using engine::TerrainTile;

namespace {

constexpr float kTileY = 20;         // the tile's world y
constexpr float kRealHeight = 100;   // 2 · size y

// The row z = 16 of a 100 m tile at y = 20 after a ramp of 0 … 40 m along x, then `effect`.
std::vector<float> ComposeRamp(const std::function<void(ComposerWorld&)>& effect) {
    ComposerWorld w;
    w.Grid(1, 1, {100, 50, 100}, 33, {0, kTileY, 0});
    HeightStamp& ramp = AddHeightStamp(w, "ramp", {50, kTileY, 50}, {100, 40, 100},
                                       GenerateStampImage(64, [](float u, float) { return u; }));
    ramp.mode = CombineMode::Override;
    ramp.falloff.filterType = FalloffFilter::FilterType::Global;
    if (effect) effect(w);
    w.Tick();
    std::vector<float> row;
    for (int x = 0; x < 33; ++x) row.push_back(ComposerWorld::HeightAt(w.Tile(0, 0, 1), x, 16));
    return row;
}

HeightAreaEffectStamp& AddEffect(ComposerWorld& w, HeightAreaEffectStamp::EffectType type, float worldY) {
    engine::SceneObject& o = w.world.CreateObject("effect", &w.composerObject->transform());
    o.SetActive(false);
    o.transform().SetPosition({50, worldY, 50});
    o.transform().SetLocalScale({100, 1, 100});
    auto& e = o.AddComponent<HeightAreaEffectStamp>();
    e.effectType = type;
    o.SetActive(true);
    return e;
}

}  // namespace

TEST(HeightAreaEffect, TerraceBeachRemapAndNoiseChangeTheComposedHeights) {
    const std::vector<float> ramp = ComposeRamp(nullptr);
    ASSERT_LT(ramp.front(), 0.02f);
    ASSERT_GT(ramp.back(), 0.38f);

    const std::vector<float> terraced = ComposeRamp([](ComposerWorld& w) {
        auto& e = AddEffect(w, HeightAreaEffectStamp::EffectType::Terrace, kTileY);
        e.terraceSize = 5;  // metres
    });
    for (int x = 0; x < 33; ++x)
        EXPECT_EQ(terraced[x], R16(std::floor(ramp[x] * kRealHeight / 5) * 5 / kRealHeight)) << x;

    // The beach's water level is 15 m above the tile's base (world y 35 on a tile at y 20).
    const std::vector<float> beach = ComposeRamp([](ComposerWorld& w) {
        auto& e = AddEffect(w, HeightAreaEffectStamp::EffectType::Beach, kTileY + 15);
        e.beachDistance = 5;
    });
    int shelf = 0;
    for (int x = 0; x < 33; ++x) {
        const float d = ramp[x] * kRealHeight - 15;
        const float expected = std::fabs(d) < 5 ? (15 + d * std::fabs(d) / 5) / kRealHeight : ramp[x];
        EXPECT_NEAR(beach[x], expected, 1.0f / 65535) << x;
        shelf += std::fabs(d) < 5;
    }
    EXPECT_GE(shelf, 7);

    const std::vector<float> remapped = ComposeRamp([](ComposerWorld& w) {
        auto& e = AddEffect(w, HeightAreaEffectStamp::EffectType::RemapCurve, kTileY);
        e.remapCurve = engine::Curve({{0, 0, 0, 0}, {1, 1, 2, 2}});  // t²
    });
    for (int x = 0; x < 33; ++x) {
        const float t = ramp[x] / 0.5f;
        EXPECT_NEAR(remapped[x], 0.5f * t * t, 2e-4f) << x;  // the curve baked at 256 texels
    }

    const std::vector<float> noisy = ComposeRamp([](ComposerWorld& w) {
        auto& e = AddEffect(w, HeightAreaEffectStamp::EffectType::Noise, kTileY);
        e.noise.noiseType = NoiseType::Simple;
        e.noise.frequency = 20;  // 20 features a km: a few across the 100 m tile
        e.noise.amplitude = 2;   // metres
    });
    int moved = 0;
    for (int x = 0; x < 33; ++x) {
        EXPECT_LE(std::fabs(noisy[x] - ramp[x]), 2.0f / kRealHeight + 1.0f / 65535) << x;
        moved += noisy[x] != ramp[x];
    }
    EXPECT_GT(moved, 20);

    const std::vector<float> none = ComposeRamp([](ComposerWorld& w) {
        AddEffect(w, HeightAreaEffectStamp::EffectType::Noise, kTileY).noise.noiseType = NoiseType::None;
    });
    EXPECT_EQ(none, ramp);
}
