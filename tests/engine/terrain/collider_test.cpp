// A tile with a height-field collider: ray casts follow the heights written from a render
// texture once they are synced, and pass through holes.
#include <gtest/gtest.h>

#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/physics.hpp"
#include "terrain_scene.hpp"

namespace engine::terrain_test {
namespace {

constexpr const char* kScene = R"({"objects": [{"name": "Tile", "position": [100, 3, -20], "components": [
    {"type": "TerrainTile", "fields": {"terrainData": {"size": [32, 16, 32], "heightmapResolution": 17}}},
    {"type": "HeightFieldCollider"}]}]})";

// The world height a downward ray from high above (x, z) hits, or NaN when it hits nothing.
float HitHeight(World& world, float x, float z) {
    RaycastHit hit;
    if (!Physics::Raycast(world, {x, 100, z}, {0, -1, 0}, hit, 500)) return std::nanf("");
    return hit.point.y;
}

TEST(TerrainCollider, RayCastsAnswerAtHeightsWrittenFromARenderTextureOnceSynced) {
    TerrainScene s;
    ASSERT_EQ(s.Load(kScene), "");
    TerrainTile& tile = s.Tile("Tile");
    TerrainData& data = *tile.terrainData;
    s.Ticks(1);
    EXPECT_NEAR(HitHeight(s.world, 110, -10), 3, 1e-3) << "flat at the tile's base";

    // A ramp along x: texel value 0.25 · uv.x, so 0 … half the range (8 m) across the tile.
    RenderTexture* ramp = s.Rendered({17, 17, TextureFormat::R16, false, true, false}, [](Vector2, int x, int) {
        return Vector4{0.25f * static_cast<float>(x) / 16, 0, 0, 0};
    });
    s.gpu.SetActive(ramp);
    ASSERT_TRUE(data.CopyActiveRenderTextureToHeightmap(s.gpu, {0, 0, 17, 17}, {0, 0}, TerrainHeightSync::None));
    s.gpu.SetActive(nullptr);
    s.Ticks(2);
    EXPECT_NEAR(HitHeight(s.world, 124, -10), 3, 1e-3) << "not synced: the collider keeps the old heights";

    data.SyncHeightmap();
    s.Ticks(1);
    const float probes[][2] = {{100.5f, -19.5f}, {108, -10}, {124, -4}, {131.5f, -15}};
    for (const auto& p : probes) {
        const float expected = 3 + 8 * (p[0] - 100) / 32;
        EXPECT_NEAR(HitHeight(s.world, p[0], p[1]), expected, 2e-3) << p[0];
        EXPECT_NEAR(tile.SampleHeight({p[0], 0, p[1]}), expected, 1e-3) << p[0];
    }
    // A copy with sync moves the collider without a separate sync.
    s.gpu.Clear(*ramp, Color(0.125f, 0, 0, 0));
    ASSERT_TRUE(data.CopyRenderTextureToHeightmap(s.gpu, *ramp, {0, 0, 17, 17}, {0, 0}, TerrainHeightSync::HeightAndLod));
    s.Ticks(1);
    EXPECT_NEAR(HitHeight(s.world, 124, -4), 3 + 4, 2e-3);
    s.gpu.ReleaseTemporary(ramp);
}

TEST(TerrainCollider, HolesAreNotHit) {
    TerrainScene s;
    ASSERT_EQ(s.Load(kScene), "");
    TerrainData& data = *s.Tile("Tile").terrainData;
    // Cells are 2 m; cut cells x 4..5, z 7 (world x 108 … 112, z −6 … −4).
    RenderTexture* holes = s.Rendered({16, 16, TextureFormat::R8}, [](Vector2, int x, int y) {
        return Vector4{(x == 4 || x == 5) && y == 7 ? 0.0f : 1.0f, 0, 0, 0};
    });
    s.gpu.SetActive(holes);
    ASSERT_TRUE(data.CopyActiveRenderTextureToTexture(s.gpu, TerrainTextureKind::Holes, 0, {0, 0, 16, 16}, {0, 0}, true));
    s.Ticks(1);
    EXPECT_NEAR(HitHeight(s.world, 110, -5), 3, 1e-3) << "delayed sync: still solid for physics";
    data.SyncTexture(TerrainTextureKind::Holes);
    s.Ticks(1);
    EXPECT_TRUE(std::isnan(HitHeight(s.world, 110, -5))) << "through the hole";
    EXPECT_TRUE(std::isnan(HitHeight(s.world, 108.2f, -4.2f)));
    EXPECT_NEAR(HitHeight(s.world, 113, -5), 3, 1e-3) << "the next cell is solid";
    EXPECT_NEAR(HitHeight(s.world, 110, -3), 3, 1e-3);
    // Filling the hole again, without delay, closes it for ray casts.
    s.gpu.Clear(*holes, Color::White());
    ASSERT_TRUE(data.CopyActiveRenderTextureToTexture(s.gpu, TerrainTextureKind::Holes, 0, {0, 0, 16, 16}, {0, 0}, false));
    s.gpu.SetActive(nullptr);
    s.Ticks(1);
    EXPECT_NEAR(HitHeight(s.world, 110, -5), 3, 1e-3);
    s.gpu.ReleaseTemporary(holes);
}

TEST(TerrainCollider, TilesSharingADataFileFollowItTogether) {
    TerrainScene s;
    const std::string data = R"({"type": "TerrainData", "fields": {"size": [32, 16, 32], "heightmapResolution": 17}})";
    WriteBytes(s.AssetRoot() / "terrain/plain.json", {data.begin(), data.end()});
    ASSERT_EQ(s.Load(R"({"objects": [
        {"name": "A", "components": [{"type": "TerrainTile", "fields": {"terrainData": "terrain/plain.json"}},
                                     {"type": "HeightFieldCollider"}]},
        {"name": "B", "position": [0, 0, 200], "components": [{"type": "TerrainTile", "fields": {"terrainData": "terrain/plain.json"}},
                                     {"type": "HeightFieldCollider"}]}]})"),
              "");
    TerrainTile &a = s.Tile("A"), &b = s.Tile("B");
    ASSERT_EQ(a.terrainData, b.terrainData);
    a.terrainData->SetHeights(0, 0, 17, 17, std::vector<float>(17 * 17, 0.5f));
    s.Ticks(1);
    EXPECT_NEAR(HitHeight(s.world, 10, 10), 8, 2e-3);
    EXPECT_NEAR(HitHeight(s.world, 10, 210), 8, 2e-3);
    // A tile that is switched off stops following; switched on again it catches up.
    b.SetEnabled(false);
    a.terrainData->SetHeights(0, 0, 17, 17, std::vector<float>(17 * 17, 0.25f));
    s.Ticks(1);
    EXPECT_NEAR(HitHeight(s.world, 10, 10), 4, 2e-3);
    EXPECT_NEAR(HitHeight(s.world, 10, 210), 8, 2e-3);
    b.SetEnabled(true);
    s.Ticks(1);
    EXPECT_NEAR(HitHeight(s.world, 10, 210), 4, 2e-3);
}

}  // namespace
}  // namespace engine::terrain_test
