// Detail stamps on the scatter world: coverage densities filling the layer, a clear stamp
// after them, several stamps of one prototype read back once, the density parameters by
// scatter mode, and a prototype the tile does not list.
#include <gtest/gtest.h>

#include <algorithm>

#include "terrain/core/clear_stamp.hpp"
#include "terrain/core/detail_stamp.hpp"
#include "terrain/scatter/scatter_world.hpp"

using namespace rivlo;
using namespace rivlo::test;

namespace {

// The count is narrowed to int, which is ample for the 512 × 512 = 262144 cells of a layer.
int CountValue(const std::vector<int>& layer, int value) {
    return static_cast<int>(std::count(layer.begin(), layer.end(), value));
}

// Reads the whole detail map, which matches the 512 resolution ScatterWorld sets. The cells come
// back row by row, so cell (x, z) is at z * 512 + x. The index is the prototype's place in the
// tile's list.
std::vector<int> Layer(const engine::TerrainTile& t, int index) {
    return t.terrainData->GetDetailLayer(0, 0, 512, 512, index);
}

}  // namespace

TEST(DetailScatter, FullCoverageFillsEveryTileAndAClearStampAfterItEmptiesItsSquare) {
    ScatterWorld w;
    auto grass = w.Prop("Grass");
    std::vector<DetailStamp*> stamps;
    for (int i = 0; i < 3; ++i) {
        DetailStamp& d = w.AddModifier<DetailStamp>("Grass " + std::to_string(i));
        // The three stamps share one template and one density, so their prototypes are equal and
        // should merge into a single entry per tile.
        d.prototype.prototype = grass;
        d.prototype.density = 128;
        stamps.push_back(&d);
    }
    w.ComposeAll();
    w.Tick();
    int requests = 0;
    for (engine::TerrainTile* t : w.tiles) {
        ASSERT_EQ(t->terrainData->detailPrototypes.size(), 1u) << "three stamps of one prototype install it once";
    }
    // Has to be counted before more frames run: readbacks arrive two frames late, so after this
    // first tick they are still outstanding. Three stamps on four tiles would give 12 if each
    // stamp read back its own layer.
    requests = w.world.gpu().PendingReadbacks();
    EXPECT_EQ(requests, 4) << "one readback per tile";
    // TickUntilFinished returns -1 when the frames run out, so a positive result means that the
    // composition ended.
    ASSERT_GT(w.TickUntilFinished(), 0);
    for (engine::TerrainTile* t : w.tiles) EXPECT_EQ(CountValue(Layer(*t, 0), 255), 512 * 512) << t->sceneObject().name();

    // A clear stamp after them, centred on the corner the four tiles share.
    ClearStamp& clear = w.AddModifier<ClearStamp>("Clearing");
    clear.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::Box;
    clear.transform().SetPosition({256, 0, 256});
    clear.transform().SetLocalScale({100, 1, 100});
    w.ComposeAll();
    ASSERT_GT(w.TickUntilFinished(), 0);
    // Full strength within 40 m of the corner (the inner 0.8 of the 100 m box): 80 texels.
    const std::vector<int> t0 = Layer(*w.tiles[0], 0);
    // A cell is 256 m / 512 = 0.5 m, so 40 m is 80 cells. The loop checks only the last 78 in each
    // direction, leaving two cells of slack at the edge of the box's full strength.
    for (int z = 512 - 78; z < 512; ++z)
        for (int x = 512 - 78; x < 512; ++x) ASSERT_EQ(t0[static_cast<std::size_t>(z * 512 + x)], 0) << x << "," << z;
    EXPECT_EQ(t0[0], 255) << "far from the clearing";
    // Tile 3 lies diagonally opposite tile 0, so its first cell touches the shared corner, just as
    // the last cell of tile 0 does.
    const std::vector<int> t3 = Layer(*w.tiles[3], 0);
    EXPECT_EQ(t3[0], 0) << "the clearing reaches every tile at the corner";
    // Checked after two full compositions, so a pooled texture kept by either of them would show
    // up here.
    EXPECT_EQ(w.world.gpu().Pool().InUseCount(), 0);
    EXPECT_TRUE(w.Errors().empty());
}

TEST(DetailScatter, DensityParametersFollowTheScatterMode) {
    const struct {
        engine::DetailScatterMode mode;
        float density;
        // Expected "_Density". The coverage rows follow max(density, 1) / 128: 256 gives 2, while
        // 0.5 and 1 both give 1 / 128 = 0.0078125. In instance count mode the value stays 1
        // whatever the density.
        float material;
        engine::Vector4 noise;
        // Expected state of the noise keyword. At density 1 it is on although the noise vector is
        // zero, so the vector alone does not tell whether noise is in use.
        bool keyword;
    } cases[] = {
        {engine::DetailScatterMode::CoverageMode, 0.5f, 0.0078125f, {0.9375f, 0.25f, 0, 0}, true},
        {engine::DetailScatterMode::CoverageMode, 1, 0.0078125f, {}, true},
        {engine::DetailScatterMode::CoverageMode, 128, 1, {}, false},
        {engine::DetailScatterMode::CoverageMode, 256, 2, {}, false},
        {engine::DetailScatterMode::InstanceCountMode, 0.5f, 1, {}, false},
    };
    for (const auto& c : cases) {
        // A fresh world per case keeps the scatter mode and the material of one row out of the
        // next.
        ScatterWorld w(1, 0);
        // The mode is set before the composition because the material's parameters depend on it.
        for (engine::TerrainTile* t : w.tiles) t->terrainData->SetDetailScatterMode(c.mode);
        DetailStamp& d = w.AddModifier<DetailStamp>("Grass");
        d.prototype.prototype = w.Prop("Grass");
        d.prototype.density = c.density;
        w.ComposeAll();
        w.Tick();
        ASSERT_TRUE(d.material);
        // Exact comparison works because the expected values, such as 1 / 128 and 0.9375, are
        // exact in binary.
        EXPECT_EQ(d.material->GetFloat("_Density"), c.material) << c.density;
        EXPECT_EQ(d.material->GetVector("_DensityNoise"), c.noise) << c.density;
        EXPECT_EQ(d.material->IsKeywordEnabled("_DENSITYNOISENEEDED"), c.keyword) << c.density;
    }
}

TEST(DetailScatter, SettingsEqualToTheOwnPrototypeLeaveItInEffect) {
    ScatterWorld w(1, 0);
    DetailStamp& d = w.AddModifier<DetailStamp>("Grass");
    d.prototype.prototype = w.Prop("Grass");
    d.settings = std::make_shared<DetailPrototypeSettings>();
    // A copy, so the two prototypes are equal in value but remain separate objects. The checks
    // compare addresses to tell which of them was chosen.
    d.settings->prototype = d.prototype;
    EXPECT_EQ(&d.PrototypeInEffect(), &d.prototype);
    d.settings->prototype.density = 3;
    EXPECT_EQ(&d.PrototypeInEffect(), &d.settings->prototype);
    d.prototype.usePrototypeMesh = false;
    EXPECT_FALSE(d.prototype.IsValid()) << "texture mode without a texture";
}

TEST(DetailScatter, ALayerForAPrototypeTheTileLacksIsDroppedAndItsBufferReleased) {
    ScatterWorld w(1, 0);
    DetailStamp& d = w.AddModifier<DetailStamp>("Grass");
    d.prototype.prototype = w.Prop("Grass");
    // Installed in mesh mode without its texture, so the record with one is never found.
    d.prototype.prototypeTexture = "grass.png";
    w.ComposeAll();
    w.Tick();
    // The dropped layer must not cost a readback, since nothing could receive its data.
    EXPECT_EQ(w.world.gpu().PendingReadbacks(), 0);
    w.Tick(3);
    // Dropping the only layer must still end the composition, and exactly once, even with the
    // extra ticks.
    EXPECT_EQ(w.FinishedCount(), 1u);
    for (engine::TerrainTile* t : w.tiles) EXPECT_EQ(CountValue(Layer(*t, 0), 0), 512 * 512);
    EXPECT_EQ(w.world.gpu().Pool().InUseCount(), 0);
}
