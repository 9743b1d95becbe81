// The stamp base in a scene: enabling and disabling a stamp invalidates the composer over the
// stamp's bounds, moving one does not, and a world without a composer is left alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/terrain/terrain_tile.hpp"
#include "stamps_world.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/paint_falloff_area.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {
namespace {

using engine::Bounds;
using engine::Vector3;

// The base's behaviour, as a height modifier that only counts what the composer asks of it.
class ProbeStamp : public Stamp, public IHeightModifier {
public:
    int initialized = 0, disposed = 0, applied = 0;
    void Initialize() override { ++initialized; }
    void Dispose() override { ++disposed; }
    bool ApplyHeightStamp(engine::RenderTexture*, engine::RenderTexture*, HeightmapData&,
                          OcclusionData&) override {
        ++applied;
        return false;
    }
};

struct Stamps : ::testing::Test, testing::StampsWorld {
    Geoloom& Composer() { return Get<Geoloom>("Terrain"); }
    void ForgetInvalidation() {
        Composer().needUpdate = false;
        Composer().boundsSet = false;
    }
};

TEST_F(Stamps, EnableAndDisableInvalidateTheComposerOverTheStampsBounds) {
    ASSERT_EQ(
        Load(R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [
        {"name": "Area", "position": [100, 7, 200], "rotation": [0, 45, 0], "scale": [40, 1, 40],
         "components": [{"type": "PaintFalloffArea"}]}]}]})"),
        "");
    PaintFalloffArea& area = Get<PaintFalloffArea>("Terrain/Area");
    Geoloom& composer = Composer();
    EXPECT_TRUE(composer.needUpdate);
    EXPECT_TRUE(composer.boundsSet);
    EXPECT_EQ(composer.invalidateType, InvalidateType::All);
    EXPECT_EQ(composer.invalidateBounds, TerrainUtil::GetBounds(area.transform()));
    EXPECT_NEAR(composer.invalidateBounds.extents.x, 28.2843f, 1e-3f);
    EXPECT_EQ(area.GetBounds().extents.y, 99999);

    // Moving an enabled stamp does not invalidate.
    ForgetInvalidation();
    area.transform().SetPosition({-300, 0, 0});
    EXPECT_FALSE(composer.needUpdate);
    EXPECT_NE(area.seenTransformChange(), area.transform().changeCount());

    // Disabling invalidates where the stamp is now; enabling again too, and notes the pose.
    area.SetEnabled(false);
    EXPECT_TRUE(composer.needUpdate);
    EXPECT_NEAR(composer.invalidateBounds.center.x, -300, 1e-3f);
    EXPECT_FALSE(area.IsEnabled());
    ForgetInvalidation();
    area.sceneObject().SetActive(false);
    EXPECT_FALSE(composer.needUpdate);  // already disabled: nothing changes
    area.SetEnabled(true);
    EXPECT_FALSE(area.IsEnabled());  // enabled, but its object is inactive
    area.sceneObject().SetActive(true);
    EXPECT_TRUE(area.IsEnabled());
    EXPECT_TRUE(composer.needUpdate);
    EXPECT_EQ(area.seenTransformChange(), area.transform().changeCount());
}

TEST_F(Stamps, BaseStampIsUnboundedAndAWorldWithoutComposerIsLeftAlone) {
    ASSERT_EQ(Load(R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}]}]})"),
              "");
    ForgetInvalidation();
    ProbeStamp& probe = Object("Probe", {5, 5, 5}, &Composer().transform())
                            .sceneObject()
                            .AddComponent<ProbeStamp>();
    EXPECT_TRUE(Composer().needUpdate);
    EXPECT_EQ(Composer().invalidateBounds, UnboundedBox());
    EXPECT_EQ(probe.GetFilterSet(), nullptr);
    // The composer gathers it as a height modifier and applies it to a tile anywhere.
    engine::TerrainTile& far = Tile({5000, 0, -7000}, {64, 20, 64}, 17);
    far.transform().SetParent(&Composer().transform());
    Composer().SyncTerrainList();
    world.Tick(0.02f);
    EXPECT_EQ(probe.initialized, 1);
    EXPECT_EQ(probe.applied, 1);
    EXPECT_EQ(probe.disposed, 1);

    // In a world without a composer, enabling and disabling change nothing and fail nowhere.
    testing::StampsWorld other;
    PaintFalloffArea& lone =
        other.Object("Lone", {}).sceneObject().AddComponent<PaintFalloffArea>();
    lone.SetEnabled(false);
    EXPECT_EQ(Geoloom::instance(other.world), nullptr);
    EXPECT_EQ(Geoloom::instance(world), &Composer());

    // Removing a stamp from a built world destroys the component.
    lone.StripInBuild();
    other.world.Tick(0.02f);
    EXPECT_EQ(other.world.Find("Lone")->GetComponent<PaintFalloffArea>(), nullptr);
}

TEST_F(Stamps, TileReachedOnlyByARotatedCornerIsComposed) {
    // Four 100 m tiles; a 100 m stamp turned 45° at (150, 40) reaches z = 110.7 with its corners,
    // into the upper tiles. Unturned it stops at z = 90 and only the lower two are composed (the
    // first composition's region also reaches to the origin).
    std::string tiles;
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x)
            tiles +=
                std::string(tiles.empty() ? "" : ",") + R"({"name": "tile )" + std::to_string(x) +
                std::to_string(z) + R"(", "position": [)" + std::to_string(100 * x) + ", 0, " +
                std::to_string(100 * z) +
                R"(], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [100, 50, 100],
                       "heightmapResolution": 17, "alphamapResolution": 16}}}]})";
    for (float yaw : {0.0f, 45.0f}) {
        SCOPED_TRACE(yaw);
        if (engine::SceneObject* previous = world.Find("Terrain"))
            world.DestroyImmediate(*previous);
        ASSERT_EQ(
            Load(
                R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [)" +
                tiles + R"(, {"name": "Area", "position": [150, 0, 40], "rotation": [0, )" +
                std::to_string(yaw) +
                R"(, 0], "scale": [100, 1, 100], "components": [{"type": "PaintFalloffArea"}]}]}]})"),
            "");
        world.Tick(0.02f);
        const std::vector<engine::TerrainTile*>& composed = Composer().terrains();
        const bool upperRight =
            std::find(composed.begin(), composed.end(),
                      &Get<engine::TerrainTile>("Terrain/tile 11")) != composed.end();
        EXPECT_EQ(composed.size(), yaw == 0 ? 2u : 4u);
        EXPECT_EQ(upperRight, yaw != 0);
    }
}

TEST_F(Stamps, TerrainScalingFactorIsTileWidthOverTheReferenceSize) {
    EXPECT_EQ(Stamp::GetTerrainScalingFactor(&Tile({}, {2000, 100, 500}, 33)), 2.0f);
    EXPECT_EQ(Stamp::GetTerrainScalingFactor(&Tile({}, {250, 100, 500}, 33)), 0.25f);
    EXPECT_EQ(Stamp::GetTerrainScalingFactor(nullptr), 1.0f);
    EXPECT_EQ(Stamp::GetTerrainScalingFactor(
                  &Object("Bare", {}).sceneObject().AddComponent<engine::TerrainTile>()),
              1.0f);
}

}  // namespace
}  // namespace rivlo
