// The spawn processor's orchestration with recording spawners: clear maps made only when asked,
// clear layers numbered by the clear stamps before each spawner, overlap tests with touching
// boxes, and a composition without spawners finishing in its own frame.
#include <string>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/spawn_processor.hpp"
#include "terrain/core/spawn_records.hpp"
#include "terrain/core/tree_prototype.hpp"
#include "tree_world.hpp"

using namespace rivlo;
using namespace rivlo::test;

namespace {

// A tree spawner that records the clear layer it sees per tile; as a "clear stamp" it paints
// nothing but raises the layer for the spawners after it, as clear stamps do.
class RecordingSpawner : public engine::Component, public ITreeModifier {
public:
    bool clears = false;
    engine::Bounds box = UnboundedBox();
    std::vector<int> layersSeen;
    int clearCalls = 0;
    bool sawClearMap = false;

    engine::RenderTexture* GetSDF(engine::TerrainTile*) override { return nullptr; }
    void Initialize() override {}
    void Dispose() override {}
    engine::Bounds GetBounds() const override { return box; }
    bool IsEnabled() const override { return isActiveAndEnabled(); }
    void StripInBuild() override {}
    bool NeedTreeClear() const override { return clears; }
    void ApplyTreeClear(TreeData& td) override {
        ++clearCalls;
        sawClearMap |= td.treeClearMap != nullptr;
    }
    void ApplyTreeStamp(TreeData& vd, TreeJobs&, OcclusionData&) override {
        if (clears) ++vd.layerIndex;
        else layersSeen.push_back(vd.layerIndex);
    }
    void ProcessTreeStamp(TreeData&, TreeJobs&, OcclusionData&) override {}
    void InqTreePrototypes(std::vector<TreePrototypeSerializable>&) override {}
    bool NeedCurvatureMap() const override { return false; }
    bool NeedFlowMap() const override { return false; }
    bool OccludesOthers() const override { return false; }
    bool NeedSDF() const override { return false; }
};

}  // namespace

TEST(SpawnProcessor, ClearLayersCountTheClearStampsBeforeEachSpawner) {
    TreeWorld w;
    auto& clearA = w.AddModifier<RecordingSpawner>("ClearA");
    clearA.clears = true;
    auto& tree = w.AddModifier<RecordingSpawner>("Tree");
    auto& clearB = w.AddModifier<RecordingSpawner>("ClearB");
    clearB.clears = true;
    auto& last = w.AddModifier<RecordingSpawner>("Last");
    // Inside the first tile but reaching its +x edge: the tile beyond that edge counts too.
    last.box.center = {128, 0, 100};
    last.box.extents = {128, 1000, 100};
    const int inUse = w.world.gpu().Pool().InUseCount();
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    EXPECT_EQ(w.ComposeAndFinish(), 0) << "no jobs: done in the composing frame";
    EXPECT_EQ(tree.layersSeen, std::vector<int>(4, 0)) << "one clear stamp before it";
    EXPECT_EQ(last.layersSeen.size(), 2u) << "the tile it covers and the one it touches at an edge";
    for (int l : last.layersSeen) EXPECT_EQ(l, 1);
    EXPECT_EQ(clearA.clearCalls, 4);
    EXPECT_TRUE(clearA.sawClearMap);
    EXPECT_EQ(w.world.gpu().Pool().InUseCount(), inUse) << "clear maps go back at the end of the pass";
    EXPECT_FALSE(SpawnProcessor::IsModifyingTerrain);
}

TEST(SpawnProcessor, NoClearStampMeansNoClearMap) {
    TreeWorld w;
    auto& tree = w.AddModifier<RecordingSpawner>("Tree");
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    EXPECT_EQ(w.ComposeAndFinish(), 0);
    EXPECT_EQ(tree.layersSeen, std::vector<int>(4, -1));
    EXPECT_EQ(tree.clearCalls, 4) << "asked to paint, but with no map";
    EXPECT_FALSE(tree.sawClearMap);
}
