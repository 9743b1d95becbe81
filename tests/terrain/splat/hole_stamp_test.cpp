// Hole stamps cutting tiles where their filters pass, the physics collider following the cut,
// and the tiles made solid again once the stamp is gone.
#include <gtest/gtest.h>

#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "splat_world.hpp"

namespace rivlo::test {
namespace {

using engine::TerrainTile;

engine::Rigidbody& Ball(ComposerWorld& w, engine::Vector3 p) {
    engine::SceneObject& o = w.world.CreateObject("ball");
    o.transform().SetPosition(p);
    o.AddComponent<engine::SphereCollider>().radius = 0.5f;
    engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
    rb.mass = 1;
    return rb;
}

TEST(HoleStamp, CutsWhereTheSlopeIsSteepTheColliderLetsABallThroughAndRemovalMakesItSolid) {
    ComposerWorld w;
    w.Grid(1, 1);
    TerrainTile& t = *w.tiles[0];
    auto& collider = t.sceneObject().AddComponent<engine::HeightFieldCollider>();
    // A 25 m cliff at x = 50 m across the whole tile.
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    raise.box.center = {125, 0, 50};
    raise.box.extents = {75, 1000, 1000};
    raise.add = 0.25f;
    HoleStamp& hole = w.AddModifier<HoleStamp>("cave");
    hole.filterSet.slopeFilter.enabled = true;
    hole.filterSet.slopeFilter.range = {40, 90};  // degrees
    hole.filterSet.slopeFilter.smoothness = {1, 1};
    w.Tick();

    const engine::RenderTexture& holes = t.terrainData->holesTexture();
    ASSERT_EQ(holes.Width(), 32);
    int cut = 0, holeColumn = -1;
    for (int x = 0; x < 32; ++x) {
        const bool isHole = holes.LoadChannel(x, 10, 0) < 0.5f;
        EXPECT_EQ(collider.IsHoleCell(x, 10), isHole) << x;
        // The flat ground on both sides stays solid.
        if (x < 12 || x > 18) {
            EXPECT_FALSE(isHole) << x;
        }
        if (isHole) {
            ++cut;
            holeColumn = x;
        }
    }
    ASSERT_GT(cut, 0);
    // Every row is cut alike: the cliff runs along z.
    for (int z = 0; z < 32; ++z) EXPECT_LT(holes.LoadChannel(holeColumn, z, 0), 0.5f) << z;

    // A ball dropped over the cut falls through it; one over solid ground comes to rest on it.
    const float cell = 100.0f / 32.0f;
    engine::Rigidbody& through = Ball(w, {(static_cast<float>(holeColumn) + 0.5f) * cell, 30, 50});
    engine::Rigidbody& resting = Ball(w, {20, 5, 50});
    w.Tick(150);
    EXPECT_LT(through.transform().position().y, -5.0f);
    EXPECT_NEAR(resting.transform().position().y, 0.5f, 0.1f);

    hole.SetEnabled(false);
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(w.composer->holeCount, 0);
    EXPECT_EQ(holes.LoadChannel(holeColumn, 10, 0), 1.0f);
    EXPECT_FALSE(collider.IsHoleCell(holeColumn, 10));
}

TEST(HoleStamp, ATextureFilterCutsOnlyWhereItsLayerIsPainted) {
    ComposerWorld w;
    w.Grid(1, 1);
    auto grass = Layer("grass"), sand = Layer("sand");
    TextureStamp& pit = AddTextureStamp(w, "sand", sand);  // first: painted over the grass
    pit.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::Box;
    pit.transform().SetPosition({25, 0, 25});
    pit.transform().SetLocalScale({20, 1, 20});
    AddTextureStamp(w, "grass", grass);
    HoleStamp& hole = w.AddModifier<HoleStamp>("sink");
    hole.filterSet.textureFilterEnabled = true;
    hole.filterSet.otherTextureWeight = 0;
    hole.filterSet.textureFilters.push_back({sand, 1, 0, 0});
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    const engine::RenderTexture& holes = w.tiles[0]->terrainData->holesTexture();
    EXPECT_LT(holes.LoadChannel(8, 8, 0), 0.5f);   // (26.6 m, 26.6 m): sand
    EXPECT_EQ(holes.LoadChannel(24, 24, 0), 1.0f); // grass
}

}  // namespace
}  // namespace rivlo::test
