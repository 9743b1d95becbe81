// A spline path keeps details and objects off itself too: full-coverage grass below it leaves
// the cells within detailWidth bare and grows beyond the fade, and with clearObjects no object
// stands within objectWidth.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/template.hpp"
#include "path_world.hpp"
#include "terrain/core/detail_stamp.hpp"
#include "terrain/core/object_stamp.hpp"
#include "terrain/trees/poisson_disc.hpp"

namespace rivlo {
namespace {

// Composes a two-tile world in which a road and a scattering stamp compete for the same ground,
// then measures how close the generated results come to the spline. The constructor sets the
// detail resolution to 512, giving 0.5 m cells on a 256 m tile, the spacing RowDistance assumes.
// Each test finishes setting up the path and its stamp before it ticks, since composition happens
// in Tick.
struct ScatteredPath : ::testing::Test, testing::PathWorld {
    ScatteredPath() {
        for (engine::TerrainTile* t : tiles) t->terrainData->SetDetailResolution(512);
        path->detailWidth = 2;
        path->detailSmoothness = 2;
    }
};

TEST_F(ScatteredPath, NoDetailGrowsWithinTheDetailWidth) {
    DetailStamp& grass = AddModifier<DetailStamp>("Grass");
    grass.prototype.prototype = std::make_shared<engine::Template>(world, "Grass");
    grass.prototype.density = 128;  // full coverage
    Tick(10);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<int> layer = tiles[static_cast<std::size_t>(i)]->terrainData->GetDetailLayer(0, 0, 512, 512, 0);
        ASSERT_EQ(layer.size(), 512u * 512u);
        int within = 0, bare = 0, beyond = 0, grown = 0;
        for (int z = 0; z < 512; ++z) {
            const float d = RowDistance(z);
            for (int x = 0; x < 512; x += 4) {
                const int v = layer[static_cast<std::size_t>(z * 512 + x)];
                // Rows 252 to 259 qualify, with centres 0.25 to 1.75 m from the spline.
                if (d <= path->detailWidth) {
                    ++within;
                    bare += v == 0;
                } else if (d > path->detailWidth + path->detailSmoothness + 0.5f) {
                    // The fade ends at 4 m and the margin skips the row at 4.25 m, so counting
                    // starts at 4.75 m.
                    ++beyond;
                    grown += v == 255;
                }
            }
        }
        EXPECT_EQ(bare, within);
        EXPECT_EQ(grown, beyond);
    }
}

TEST_F(ScatteredPath, WithClearObjectsNoObjectStandsWithinTheObjectWidth) {
    path->clearObjects = true;
    path->objectWidth = 3;
    path->objectSmoothness = 2;
    ObjectStamp& rocks = AddModifier<ObjectStamp>("Rocks");
    rocks.prototypes.push_back(std::make_shared<engine::Template>(world, "Rock"));
    rocks.poissonDisk = std::shared_ptr<engine::Texture2D>(GeneratePoissonDisc(64, 7));
    rocks.density = 3;
    Tick(10);
    engine::SceneObject* container = world.Find("Rocks (Container)");
    ASSERT_NE(container, nullptr);
    int within = 0, beside = 0;
    for (engine::Transform* rock : container->transform().children()) {
        // The spline runs parallel to x, so the z offset alone is the horizontal distance on both
        // tiles.
        const float d = std::fabs(rock->position().z - 128.0f);
        within += d <= path->objectWidth;
        // The fade ends at 3 + 2 = 5 m; rocks between 3 and 6 m count towards neither total.
        beside += d > 6 && d < 20;
    }
    EXPECT_EQ(within, 0);
    EXPECT_GT(beside, 20);
}

}  // namespace
}  // namespace rivlo
