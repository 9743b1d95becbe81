// Clear and occlusion stamps in compositions: clear-layer numbering seen by a tree spawner
// between two clear stamps, height occlusion before a height stamp, tree occlusion for the
// spawners after an occlusion stamp, and a weight of 0 that changes nothing.
#include <gtest/gtest.h>

#include "engine/scene/component.hpp"
#include "terrain/core/clear_stamp.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/occlusion_stamp.hpp"
#include "terrain/core/scatter_rules.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/height/height_world.hpp"
#include "terrain/scatter/scatter_world.hpp"

using namespace rivlo;
using namespace rivlo::test;

namespace {

// A tree spawner that places nothing and records, on tile 0, the clear layer it sees and how
// much of it the clear map takes away at two points.
class ClearProbe : public engine::Component, public ITreeModifier {
public:
    engine::TerrainTile* tile = nullptr;
    std::vector<engine::Vector2> probes;
    int layer = -99;
    std::vector<float> cleared;
    engine::Vector4 treeMask;

    void Initialize() override {}
    void Dispose() override {}
    engine::Bounds GetBounds() const override { return UnboundedBox(); }
    bool IsEnabled() const override { return isActiveAndEnabled(); }
    void StripInBuild() override {}
    engine::RenderTexture* GetSDF(engine::TerrainTile*) override { return nullptr; }
    bool NeedTreeClear() const override { return false; }
    void ApplyTreeClear(TreeData&) override {}
    void ApplyTreeStamp(TreeData& vd, TreeJobs&, OcclusionData& od) override {
        if (vd.terrain != tile) return;
        layer = vd.layerIndex;
        cleared.clear();
        for (engine::Vector2 p : probes) cleared.push_back(ClearAmount({vd.treeClearMap, vd.layerIndex}, p));
        treeMask = od.terrainMask->Load(od.terrainMask->Width() / 2, od.terrainMask->Height() / 2);
    }
    void ProcessTreeStamp(TreeData&, TreeJobs&, OcclusionData&) override {}
    void InqTreePrototypes(std::vector<TreePrototypeSerializable>&) override {}
    bool NeedCurvatureMap() const override { return false; }
    bool NeedFlowMap() const override { return false; }
    bool OccludesOthers() const override { return false; }
    bool NeedSDF() const override { return false; }
};

// A box-falloff stamp of `size` metres at (x, z).
template <class S>
S& AddBoxStamp(ScatterWorld& w, const std::string& name, float x, float z, float size) {
    S& s = w.AddModifier<S>(name);
    s.filterSet.falloffFilter.filterType = FalloffFilter::FilterType::Box;
    s.transform().SetPosition({x, 0, z});
    s.transform().SetLocalScale({size, 1, size});
    return s;
}

}  // namespace

TEST(ClearStamps, ASpawnerBetweenTwoClearStampsSeesLayerZeroAndOnlyTheLaterOneClearsIt) {
    ScatterWorld w(1, 0);
    AddBoxStamp<ClearStamp>(w, "Clear A", 64, 64, 60);
    ClearProbe& tree = w.world.CreateObject("Tree", &w.composerObject->transform()).AddComponent<ClearProbe>();
    tree.tile = w.tiles[0];
    tree.probes = {{0.25f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
    AddBoxStamp<ClearStamp>(w, "Clear B", 192, 192, 60);
    w.ComposeAll();
    w.Tick();
    EXPECT_EQ(tree.layer, 0);
    EXPECT_EQ(tree.cleared, (std::vector<float>{0, 1, 0})) << "A's square kept, B's square cleared";
    EXPECT_EQ(w.world.gpu().Pool().InUseCount(), 0);
}

TEST(OcclusionStamps, HeightOcclusionKeepsALaterHeightStampOutOfItsSquare) {
    ScatterWorld w(1, 0);
    AddBoxStamp<OcclusionStamp>(w, "Keep flat", 128, 128, 60).occludeHeightWeight = 1;
    AddHeightStamp(w, "Raise", {256, 0, 256}, {600, 40, 600}, FlatImage(1.0f));
    w.ComposeAll();
    w.Tick();
    const engine::TerrainTile& t = *w.tiles[0];
    // Full strength within 24 m of the centre: height texels 208 .. 304 (0.5 m each).
    for (int z = 212; z <= 300; z += 8)
        for (int x = 212; x <= 300; x += 8) EXPECT_EQ(ComposerWorld::HeightAt(t, x, z), 0.0f) << x << "," << z;
    EXPECT_GT(ComposerWorld::HeightAt(t, 150, 150), 0.1f) << "raised outside";
    EXPECT_GT(ComposerWorld::HeightAt(*w.tiles[3], 128, 128), 0.1f);
}

TEST(OcclusionStamps, TreeOcclusionReachesTheSpawnersAfterItAndZeroWeightsChangeNothing) {
    for (float weight : {1.0f, 0.0f}) {
        ScatterWorld w(1, 0);
        OcclusionStamp& o = AddBoxStamp<OcclusionStamp>(w, "Keep clear", 128, 128, 60);
        o.occludeTreeWeight = weight;
        ClearProbe& tree = w.world.CreateObject("Tree", &w.composerObject->transform()).AddComponent<ClearProbe>();
        tree.tile = w.tiles[0];
        w.ComposeAll();
        w.Tick();
        EXPECT_EQ(tree.treeMask, (engine::Vector4{0, 0, weight, 0})) << "the tree channel (B) at the box centre";
    }
}
