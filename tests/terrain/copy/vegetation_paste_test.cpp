// Copy-paste stamps putting a copy's trees and detail densities back: at their places (turned
// with the stamp), with the tile's own prototype indices, standing on the pasted ground, and
// nothing at all while applyTrees and applyDetails are off.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "copy_world.hpp"
#include "engine/gpu/half.hpp"
#include "engine/scene/template.hpp"
#include "terrain/core/detail_prototype.hpp"
#include "terrain/trees/tree_stamp.hpp"

namespace rivlo::test {
namespace {

using engine::TerrainTile;
using engine::TextureFormat;
using engine::Vector3;
using engine::Vector4;

struct StoredTree {
    float u, v;          // across the copy
    float above;         // metres above the ground
    float prototype;     // position in the copy's prototypes
    float rotation;      // radians
};

// The copy's trees, one a texel of a 512 × 1 pair (the rest no tree).
std::shared_ptr<TreeCopyData> Trees(std::vector<TreePrototypeSerializable> prototypes, const std::vector<StoredTree>& trees) {
    auto pos = Map(512, 1, TextureFormat::RGBA16F), rnd = Map(512, 1, TextureFormat::RGBA16F);
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const StoredTree& t = trees[i];
        pos->Store(static_cast<int>(i), 0, Vector4{t.u, t.above, t.v, 1});
        rnd->Store(static_cast<int>(i), 0, Vector4{t.prototype, 1.5f, 0.75f, t.rotation});
    }
    auto data = std::make_shared<TreeCopyData>();
    data->prototypes = std::move(prototypes);
    data->positionsData = EncodeCopyTexels(*pos);
    data->randomsData = EncodeCopyTexels(*rnd);
    data->dataSize = {512, 1};
    return data;
}

TreePrototypeSerializable Tree(const std::shared_ptr<engine::Template>& t) {
    TreePrototypeSerializable p;
    p.templateObject = t;
    return p;
}

// 4 × 4 densities k = 10 · (x + 4 y) + 5.
std::shared_ptr<DetailCopyData> Grass(const std::shared_ptr<engine::Template>& mesh) {
    auto bytes = Map(4, 4, TextureFormat::R8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) bytes->StoreChannel(x, y, 0, static_cast<float>(10 * (x + 4 * y) + 5) / 255.0f);
    auto data = std::make_shared<DetailCopyData>();
    DetailPrototypeSerializable p;
    p.prototype = mesh;
    DetailCopyData::Layer& l = data->FindOrCreateLayer(p);
    l.bytes = EncodeCopyTexels(*bytes);
    l.dataSize = {4, 4};
    return data;
}

// One 64 m tile (1 m detail cells) with readbacks at once, whose tree list a tree stamp without
// a pattern starts with [Birch, Fir]: a paste of [Oak, Fir] must find Fir at 1 and add Oak.
struct VegetationWorld : ComposerWorld {
    std::shared_ptr<engine::Template> birch = std::make_shared<engine::Template>(world, "Birch");
    std::shared_ptr<engine::Template> fir = std::make_shared<engine::Template>(world, "Fir");
    std::shared_ptr<engine::Template> oak = std::make_shared<engine::Template>(world, "Oak");
    std::shared_ptr<engine::Template> grass = std::make_shared<engine::Template>(world, "Grass");
    TerrainTile* tile = nullptr;

    VegetationWorld() {
        Grid(1, 1, {64, 20, 64}, 65);  // RealHeight 40 m
        tile = tiles[0];
        tile->terrainData->SetDetailResolution(64);
        world.gpu().SetReadbackLatency(0);
        AddModifier<TreeStamp>("Woods").prototypes = {Tree(birch), Tree(fir)};
    }
    // The copy: flat heights (so the ground under it is the stamp's y), its trees and grass.
    CopyPasteStamp& Paste(const std::vector<StoredTree>& trees, Vector3 centre, float yawDegrees) {
        auto heights = Map(8, 8, TextureFormat::R16);
        auto copy = CopyStamp::Create(heights.get(), nullptr, nullptr, nullptr, {}, {0, 0}, Trees({Tree(oak), Tree(fir)}, trees),
                                      Grass(grass));
        CopyPasteStamp& s = AddPaste(*this, copy, centre, {32, 32});
        s.transform().SetRotation(engine::Quaternion::Euler(0, yawDegrees, 0));
        return s;
    }
    void Compose() {
        composer->Invalidate(std::nullopt, InvalidateType::All);
        Tick(4);
    }
};

TEST(VegetationPaste, TreesAndGrassLandAtTheirPlacesWithTheTilesPrototypesOnThePastedGround) {
    VegetationWorld w;
    CopyPasteStamp& s = w.Paste({{0.25f, 0.25f, 0.0f, 0, 0.5f}, {0.75f, 0.5f, 1.0f, 1, 1.0f}}, {32, 5, 32}, 0);
    s.applyTrees = true;
    s.applyDetails = true;
    w.Compose();
    ASSERT_TRUE(w.Errors().empty()) << w.Errors().front();

    const engine::TerrainData& d = *w.tile->terrainData;
    ASSERT_EQ(d.treePrototypes.size(), 3u);
    EXPECT_EQ(d.treePrototypes[1].prefab, w.fir);
    EXPECT_EQ(d.treePrototypes[2].prefab, w.oak);
    ASSERT_EQ(d.treeInstanceCount(), 2);
    // Stamp uv (0.25, 0.25) of a 32 m piece centred at 32: world (24, 24); Oak is the tile's 2.
    const engine::TreeInstance& a = d.treeInstances[0];
    EXPECT_NEAR(a.position.x * 64, 24, 0.05f);
    EXPECT_NEAR(a.position.z * 64, 24, 0.05f);
    EXPECT_NEAR(a.position.y * 20, 5, 0.05f) << "on the pasted ground, 5 m up";
    EXPECT_EQ(a.prototypeIndex, 2);
    EXPECT_NEAR(a.rotation, 0.5f, 1e-3f);
    EXPECT_NEAR(a.heightScale, 1.5f, 1e-3f);
    EXPECT_NEAR(a.widthScale, 0.75f, 1e-3f);
    const engine::TreeInstance& b = d.treeInstances[1];
    EXPECT_NEAR(b.position.x * 64, 40, 0.05f);
    EXPECT_NEAR(b.position.z * 64, 32, 0.05f);
    EXPECT_NEAR(b.position.y * 20, 6, 0.05f) << "a metre above the ground, as captured";
    EXPECT_EQ(b.prototypeIndex, 1);

    // Grass: the tile's own detail prototype, copy texel (k, l) over cells 16 + 8k … 23 + 8k.
    DetailPrototypeSerializable grass;
    grass.prototype = w.grass;
    const int layer = FindDetailIndex(*w.tile, grass);
    ASSERT_EQ(layer, 0);
    const std::vector<int> density = d.GetDetailLayer(0, 0, 64, 64, layer);
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 16 && x < 48 && z >= 16 && z < 48;
            const int expected = inside ? 10 * ((x - 16) / 8 + 4 * ((z - 16) / 8)) + 5 : 0;
            ASSERT_EQ(density[static_cast<std::size_t>(z * 64 + x)], expected) << "cell " << x << "," << z;
        }
}

TEST(VegetationPaste, ATurnedPasteTurnsItsTreesWithIt) {
    VegetationWorld w;
    CopyPasteStamp& s = w.Paste({{0.75f, 0.5f, 0.0f, 0, 0.25f}}, {32, 5, 32}, 90);
    s.applyTrees = true;
    w.Compose();
    const engine::TerrainData& d = *w.tile->terrainData;
    ASSERT_EQ(d.treeInstanceCount(), 1);
    const Vector3 expected = s.transform().TransformPoint({0.25f, 0, 0});  // stamp uv → local xz − 0.5
    const engine::TreeInstance& t = d.treeInstances[0];
    EXPECT_NEAR(t.position.x * 64, expected.x, 0.05f);
    EXPECT_NEAR(t.position.z * 64, expected.z, 0.05f);
    const float turned = std::remainder(t.rotation - 0.25f - std::numbers::pi_v<float> / 2, 2 * std::numbers::pi_v<float>);
    EXPECT_NEAR(turned, 0, 1e-3f) << t.rotation;
}

TEST(VegetationPaste, WithItsFlagsOffAPasteLeavesTreesAndDetailsAlone) {
    VegetationWorld w;
    w.Paste({{0.25f, 0.25f, 0.0f, 0, 0}}, {32, 5, 32}, 0);  // applyTrees, applyDetails: off
    w.Compose();
    const engine::TerrainData& d = *w.tile->terrainData;
    EXPECT_EQ(d.treePrototypes.size(), 2u) << "the copy's prototypes are not added";
    EXPECT_EQ(d.treeInstanceCount(), 0);
    EXPECT_TRUE(d.detailPrototypes.empty());
    EXPECT_NEAR(ComposerWorld::HeightAt(*w.tile, 32, 32), 5.0f / 40.0f, 1e-4f) << "the heights are still pasted";
}

TEST(VegetationPaste, TreeAndDetailBytesThatDoNotFitAreReportedAndPasteNothing) {
    VegetationWorld w;
    CopyPasteStamp& s = w.Paste({{0.25f, 0.25f, 0.0f, 0, 0}}, {32, 5, 32}, 0);
    s.applyTrees = true;
    s.applyDetails = true;
    s.stamp->treeData->dataSize = {512, 2};          // the bytes hold one row
    s.stamp->detailData->layers[0].bytes = "AAA*";  // not base64
    w.Compose();
    const std::vector<std::string> errors = w.Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "CopyStamp: treeData.positionsData: holds 4096 bytes, 8192 expected");
    EXPECT_EQ(errors[1], "CopyStamp: treeData.randomsData: holds 4096 bytes, 8192 expected");
    EXPECT_EQ(errors[2], "CopyStamp: detailData.layers/0.bytes: is not base64 text");
    const engine::TerrainData& d = *w.tile->terrainData;
    EXPECT_EQ(d.treeInstanceCount(), 0);
    ASSERT_EQ(d.detailPrototypes.size(), 1u) << "the prototype is still installed";
    for (int v : d.GetDetailLayer(0, 0, 64, 64, 0)) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace rivlo::test
