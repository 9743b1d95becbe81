// Tile lists and the gathering of modifiers.
#include <gtest/gtest.h>

#include <algorithm>

#include "terrain/core/composer_world.hpp"

using namespace rivlo;
using namespace rivlo::test;
using engine::Bounds;
using engine::Vector3;

namespace {

// Compares addresses, so it finds this very tile and not one with equal contents.
bool Has(const std::vector<engine::TerrainTile*>& list, const engine::TerrainTile* t) {
    return std::find(list.begin(), list.end(), t) != list.end();
}

}  // namespace

TEST(ComposerTerrainList, DropsTilesWithoutDataAndFallsBackFromABrokenExplicitList) {
    ComposerWorld w;
    w.Grid(2, 1);
    // The last argument leaves the tile without terrain data. It is not in w.tiles, which is why
    // that list can serve as the expected result below.
    engine::TerrainTile& bare = w.AddTile("bare", {300, 0, 0}, {100, 50, 100}, 33, false);
    w.composer->SyncTerrainList();
    EXPECT_EQ(w.composer->terrains(), w.tiles);
    EXPECT_EQ(w.Errors(), std::vector<std::string>{
                              "Terrain bare does not TerrainData and is not a valid Orvane terrain, removing from Geoloom update"});
    // Tiles that stay in the list end with instanced drawing on, while the dropped tile keeps it
    // off.
    EXPECT_TRUE(w.tiles[0]->drawInstanced);
    EXPECT_FALSE(bare.drawInstanced);

    // An explicit list with a missing entry is reported and the hierarchy is searched instead.
    w.world.log().Clear();
    // One null entry discards the whole explicit list: the result is both grid tiles, not just the
    // valid tiles[1].
    w.composer->explicitTerrains = {w.tiles[1], nullptr};
    w.composer->SyncTerrainList();
    // Only the first message is compared, because the hierarchy search that follows meets the bare
    // tile again and can log its own error.
    EXPECT_EQ(w.Errors()[0], "Explicit terrain list has Null terrain in it, please fix");
    EXPECT_EQ(w.composer->terrains(), w.tiles);

    // A complete explicit list is used as it stands, except for tiles without data.
    w.world.log().Clear();
    w.composer->explicitTerrains = {w.tiles[1], &bare};
    w.composer->SyncTerrainList();
    EXPECT_EQ(w.Errors(), std::vector<std::string>{
                              "Terrain bare does not TerrainData and is not a valid Orvane terrain, removing from Geoloom update"});
    EXPECT_EQ(w.composer->terrains(), std::vector<engine::TerrainTile*>{w.tiles[1]});
    EXPECT_EQ(w.composer->GetAllTerrains(), std::vector<engine::TerrainTile*>{w.tiles[1]});

    // The composition runs over the explicit tile only.
    auto& raise = w.AddModifier<TestHeightModifier>("raise");
    // The explicit list is still set here, so tiles[0] must stay out although it lies under the
    // composer and the invalidation is unbounded.
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(raise.calls.applied, std::vector<engine::TerrainTile*>{w.tiles[1]});
}

TEST(ComposerTerrainList, AllInSceneFindsTilesOutsideTheHierarchy) {
    ComposerWorld w;
    w.Grid(1, 1);
    // Created apart from the composer's hierarchy, so the default search must miss the tile it
    // carries.
    engine::SceneObject& elsewhere = w.world.CreateObject("elsewhere");
    auto data = std::make_shared<engine::TerrainData>();
    engine::TerrainTile& outside = elsewhere.AddComponent<engine::TerrainTile>(data);
    w.composer->SyncTerrainList();
    EXPECT_FALSE(Has(w.composer->terrains(), &outside));
    // The search method takes effect at the next SyncTerrainList, which has to be called again
    // before terrains() is read.
    w.composer->options.settings.terrainSearchMethod = TerrainSearchMethod::AllInScene;
    w.composer->SyncTerrainList();
    EXPECT_TRUE(Has(w.composer->terrains(), &outside));
    EXPECT_TRUE(Has(w.composer->terrains(), w.tiles[0]));
}

// A modifier of all three kinds, to show that one component enters several lists.
class EveryKind : public TestHeightModifier, public ITextureModifier, public IHoleModifier {
public:
    // Writes to no texture and answers false, so this class can be gathered as a texture modifier
    // without changing any splat map.
    bool ApplyTextureStamp(engine::RenderTexture*, engine::RenderTexture*, engine::RenderTexture*,
                           engine::RenderTexture*, TextureData&, OcclusionData&) override {
        return false;
    }
    void InqTerrainLayers(engine::TerrainTile&, TerrainLayerList&) override {}
    bool NeedCurvatureMap() const override { return false; }
    bool NeedFlowMap() const override { return false; }
    // There is no return value to say that nothing was written, so the source is copied across to
    // give the destination valid contents.
    void ApplyHoleStamp(engine::RenderTexture* src, engine::RenderTexture* dest, HoleData&, OcclusionData&) override {
        world().gpu().Blit(*src, *dest);
    }
    bool IsValidHoleStamp() const override { return true; }
};

TEST(ComposerGathering, SortsModifiersIntoKindListsInHierarchyOrder) {
    ComposerWorld w;
    w.Grid(1, 1);
    // Hierarchy: a (height) { b (texture), c (disabled height) }, d (every kind),
    // e (invalid hole), f (hole) on an inactive object, g (hole).
    auto& a = w.AddModifier<TestHeightModifier>("a");
    auto& b = w.AddModifier<TestTextureModifier>("b", &a.transform());
    auto& c = w.AddModifier<TestHeightModifier>("c", &a.transform());
    auto& d = w.AddModifier<EveryKind>("d");
    auto& e = w.AddModifier<TestHoleModifier>("e");
    auto& f = w.AddModifier<TestHoleModifier>("f");
    auto& g = w.AddModifier<TestHoleModifier>("g");
    c.SetEnabled(false);
    // This modifier stays enabled, so it separates two rules: it belongs in allModifiers but not
    // in holeModifiers.
    e.valid = false;
    f.sceneObject().SetActive(false);

    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    // The expected lists hold interface pointers because &d converts to a different base for each
    // kind, and the composer's lists store those converted pointers.
    const std::vector<IHeightModifier*> heights{&a, &d};
    const std::vector<ITextureModifier*> textures{&b, &d};
    const std::vector<IHoleModifier*> holes{&d, &g};
    EXPECT_EQ(w.composer->heightmapModifiers, heights);
    EXPECT_EQ(w.composer->splatmapModifiers, textures);
    EXPECT_EQ(w.composer->holeModifiers, holes);
    // Every enabled modifier found, once, in hierarchy order; each initialised and disposed once.
    const std::vector<IModifier*> all{&a, &b, &d, &e, &g};
    EXPECT_EQ(w.composer->allModifiers, all);
    // Modifier e is in this loop on purpose: an invalid hole stamp is still initialised and
    // disposed, although it is never applied.
    for (ModifierCalls* calls : {&a.calls, &b.calls, &e.calls, &g.calls}) {
        EXPECT_EQ(calls->initialized, 1);
        EXPECT_EQ(calls->disposed, 1);
    }
    // A disabled component and one on an inactive object are left out before initialisation, not
    // merely skipped when stamps are applied.
    EXPECT_EQ(c.calls.initialized, 0);
    EXPECT_EQ(f.calls.initialized, 0);
    EXPECT_TRUE(e.calls.applied.empty());
    EXPECT_EQ(g.calls.applied.size(), 1u);
}

TEST(ComposerGathering, LayersFollowTheTextureModifiersThatReachEachTile) {
    ComposerWorld w;
    w.Grid(2, 1);
    auto grass = std::make_shared<engine::TerrainLayer>();
    auto rock = std::make_shared<engine::TerrainLayer>();
    auto& left = w.AddModifier<TestTextureModifier>("left");
    // The box covers x from 40 to 60, which lies wholly in tile 0 (0 to 100), so tile 1 never
    // receives these layers.
    left.box = Bounds({50, 0, 50}, {20, 10, 20});
    left.layers = {rock, nullptr, grass, rock};  // empty references and repeats are dropped
    auto& both = w.AddModifier<TestTextureModifier>("both");
    both.layers = {grass};
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    // Layers keep the order of first appearance: rock is added, null skipped, grass added, and the
    // second rock skipped. The grass of "both" is then a repeat too, so tile 0 ends with {rock,
    // grass}.
    const TerrainLayerList leftLayers{rock, grass};
    EXPECT_EQ(w.tiles[0]->terrainData->terrainLayers(), leftLayers);
    EXPECT_EQ(w.tiles[1]->terrainData->terrainLayers(), TerrainLayerList{grass});

    // A tile no texture modifier reaches ends with no layers.
    both.SetEnabled(false);
    // With "both" disabled, tile 0 must keep grass, because "left" supplies it as well, while tile
    // 1 loses its only source.
    w.composer->Invalidate(std::nullopt, InvalidateType::All);
    w.Tick();
    EXPECT_EQ(w.tiles[0]->terrainData->terrainLayers(), leftLayers);
    EXPECT_TRUE(w.tiles[1]->terrainData->terrainLayers().empty());
    // With no layers left, the tile must hold no alphamap textures either, so the old weights are
    // not kept.
    EXPECT_EQ(w.tiles[1]->terrainData->alphamapTextureCount(), 0);
}
