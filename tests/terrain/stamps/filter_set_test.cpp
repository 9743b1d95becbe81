// Filter sets: the keyword list and the property values a stamp's material receives, per stamp
// and per tile, the texture-weight table, the spawners' distance rules and the curve texture.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/gpu/material.hpp"
#include "engine/terrain/terrain_layer.hpp"
#include "stamps_world.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Keywords = std::vector<std::string>;
using FT = FilterSet::Filter::FilterType;

// Checks the keywords and property values that a filter set hands to a stamp's material, again
// without drawing. PrepareMaterial writes what depends on the stamp alone, and PrepareTransform
// then adds what depends on the tile, using the same material and keyword list. Separate tests
// cover the curve texture, the table of texture weights and the spawner distance rules, which have
// their own entry points. Expected values are worked out from the settings, and many of them are
// the defaults of filters that a test merely switches on.
constexpr float kRad = std::numbers::pi_v<float> / 180.0f;

// Presence is checked as well as value, because an unset vector reads as zero and would pass for
// an expected zero. The assertion leaves this helper alone, so the calling test goes on to its
// next check.
void ExpectVector(const engine::Material& m, const char* name, Vector4 expected) {
    const Vector4 v = m.GetVector(name);
    ASSERT_TRUE(m.Has(name)) << name;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], expected[i], 1e-6f) << name << "[" << i << "]";
}

struct FilterSets : ::testing::Test, testing::StampsWorld {
    engine::Transform& stamp = Object("Stamp", {30, 0, 40});

    // Starts from an empty list, so the result holds just the keywords of this call.
    Keywords Prepare(FilterSet& fs, engine::Material& m) {
        Keywords k;
        fs.PrepareMaterial(stamp, m, k);
        return k;
    }
};

TEST_F(FilterSets, KeywordListsInFilterOrder) {
    const struct Case {
        const char* name;
        std::function<void(FilterSet&)> setUp;
        Keywords expected;
    } cases[] = {
        {"all off", [](FilterSet&) {}, {}},
        {"falloff only",
         [](FilterSet& f) {
             f.falloffFilter.filterType = FalloffFilter::FilterType::Box;
             f.falloffFilter.easing.blend = BlendShape::EaseOut;
             f.falloffFilter.noise.noiseType = NoiseType::FBM;
         },
         {"_FALLOFFEASEOUT", "_FALLOFFFBM", "_USEFALLOFF"}},
        {"every filter",
         [](FilterSet& f) {
             // The filters are switched on in a different order from the expected list, which runs
             // height, slope, angle, curvature, flow. Within a filter its own keyword comes first,
             // then the curve's, then the noise's.
             f.flowFilter.enabled = f.curvatureFilter.enabled = f.angleFilter.enabled = true;
             f.slopeFilter.enabled = f.heightFilter.enabled = true;
             f.slopeFilter.filterType = FT::Curve;
             f.slopeFilter.noise.noiseType = NoiseType::Worley;
             f.flowFilter.noise.noiseType = NoiseType::Texture;
             f.heightFilter.noise.noiseType = NoiseType::Simple;
         },
         {"_HEIGHTFILTER", "_HEIGHTNOISE", "_SLOPEFILTER", "_SLOPECURVE", "_SLOPEWORLEY",
          "_ANGLEFILTER", "_CURVATUREFILTER", "_FLOWFILTER", "_FLOWNOISETEXTURE"}},
        {"texture filter and weight noises after the filters",
         [](FilterSet& f) {
             // The third weight noise is set before the first, yet its keyword comes last.
             f.weight3Noise.noiseType = NoiseType::WormFBM;
             f.weightNoise.noiseType = NoiseType::Worm;
             f.textureFilterEnabled = true;
             f.angleFilter.enabled = true;
             f.falloffFilter.filterType = FalloffFilter::FilterType::Range;
         },
         {"_USEFALLOFFRANGE", "_ANGLEFILTER", "_TEXTUREFILTER", "_WEIGHTWORM", "_WEIGHT3WORMFBM"}},
        {"a disabled filter adds nothing, whatever its type and noise",
         [](FilterSet& f) {
             f.curvatureFilter.filterType = FT::Curve;
             f.curvatureFilter.noise.noiseType = NoiseType::FBM;
         },
         {}},
    };
    for (const Case& c : cases) {
        FilterSet fs;
        c.setUp(fs);
        auto m = NewMaterial();
        EXPECT_EQ(Prepare(fs, *m), c.expected) << c.name;
    }
}

TEST_F(FilterSets, PerStampPropertyValues) {
    FilterSet fs;
    fs.weight = 0.75f;
    fs.weight2Noise.noiseType = NoiseType::Simple;
    fs.weight2Noise.frequency = 4;
    fs.weight2NoiseOp = NoiseOp::Overlay;
    fs.weight3NoiseOp = NoiseOp::Max;  // its noise is None: nothing is set for it
    fs.heightFilter.enabled = true;
    fs.heightFilter.weight = 0.5f;
    fs.heightFilter.noise.frequency = 7;
    fs.heightFilter.noise.noiseSpace = NoiseSpace::Stamp;
    fs.slopeFilter.enabled = true;
    fs.angleFilter.enabled = true;
    fs.curvatureFilter.enabled = true;
    fs.curvatureFilter.mipBias = 2;
    fs.flowFilter.enabled = true;
    fs.flowFilter.filterType = FT::Curve;
    auto m = NewMaterial();
    Prepare(fs, *m);

    EXPECT_EQ(m->GetFloat("_Weight"), 0.75f);
    // The 4 is the frequency set above; the other components are the noise's defaults.
    ExpectVector(*m, "_Weight2Noise", {4, 1, 0, 0});
    ExpectVector(*m, "_Weight2Noise2", {0, 0, 0, 0});
    // The operation travels as the enumerator's number in a float.
    EXPECT_EQ(m->GetFloat("_Weight2NoiseOp"), 3.0f);
    EXPECT_FALSE(m->Has("_Weight3NoiseOp"));
    EXPECT_FALSE(m->Has("_WeightNoise"));
    // The height noise: first vector "_HeightNoise1", second "_HeightNoise".
    EXPECT_EQ(m->GetFloat("_HeightWeight"), 0.5f);
    ExpectVector(*m, "_HeightNoise1", {7, 1, 0, 0});
    // The leading 1 stands for the stamp noise space; the default space gives the 0 seen in
    // _Weight2Noise2.
    ExpectVector(*m, "_HeightNoise", {1, 0, 0, 0});
    // The height noise is of type None, yet its values are bound because the filter is enabled. A
    // weight noise of type None sets nothing, as the two checks before the height block show.
    EXPECT_TRUE(m->Has("_HeightNoiseTexture"));
    EXPECT_FALSE(m->Has("_HeightRange"));  // per tile
    // Slope and angle in radians, curvature and flow as they are.
    ExpectVector(*m, "_SlopeRange", {0, 18 * kRad, 0, 0});
    ExpectVector(*m, "_SlopeSmoothness", {4 * kRad, 4 * kRad, 0, 0});
    ExpectVector(*m, "_AngleRange", {0, 90 * kRad, 0, 0});
    ExpectVector(*m, "_AngleSmoothness", {12 * kRad, 12 * kRad, 0, 0});
    ExpectVector(*m, "_CurvatureRange", {0.6f, 1, 0, 0});
    ExpectVector(*m, "_CurvatureSmoothness", {0.1f, 0.1f, 0, 0});
    EXPECT_EQ(m->GetFloat("_CurvatureMipBias"), 2.0f);
    ExpectVector(*m, "_FlowRange", {0.6f, 1, 0, 0});
    EXPECT_EQ(m->GetFloat("_FlowWeight"), 1.0f);
    ExpectVector(*m, "_FlowNoise", {10, 1, 0, 0});
    // A flow filter in curve mode binds its own curve.
    EXPECT_EQ(m->GetTexture("_FlowCurve"), fs.flowFilter.curveTexture());
    EXPECT_FALSE(m->Has("_SlopeCurve"));
    EXPECT_TRUE(fs.NeedCurvatureMap());
    EXPECT_TRUE(fs.NeedFlowMap());
}

TEST_F(FilterSets, PerTilePropertyValues) {
    engine::TerrainTile& tile = Tile({1000, 5, -1000}, {1000, 300, 1000}, 513);
    // The global origin is read from the device's shared properties, so it has to be in place
    // before PrepareTransform runs.
    world.gpu().Globals().SetMatrix("_GlobalOriginMTX",
                                    engine::Matrix4x4::Translate({250, 0, -500}));
    FilterSet fs;
    fs.heightFilter.enabled = true;
    fs.heightFilter.range = {30, 150};
    fs.heightFilter.smoothness = {6, 12};
    auto m = NewMaterial();
    Keywords k = Prepare(fs, *m);
    // Comes after Prepare and continues with its keyword list, as it would for each tile a stamp
    // touches.
    fs.PrepareTransform(stamp, tile, *m, k, 1.5f);

    EXPECT_EQ(m->GetMatrix("_Transform"), TerrainUtil::ComputeStampMatrix(tile, stamp, false));
    // 513 height samples span 512 intervals, so the size is stretched by one sample, from 1000 to
    // about 1001.95. The height is doubled to 600.
    ExpectVector(*m, "_RealSize", {1000.0f / 512 * 513, 600, 1000.0f / 512 * 513, 0});
    ExpectVector(*m, "_TerrainSize", {1000, 300, 1000, 0});
    // The tile's corner is moved by the global origin and divided by 1000: (1000 + 250) / 1000 =
    // 1.25 and (-1000 - 500) / 1000 = -1.5. The third component is the 1.5 passed to
    // PrepareTransform.
    ExpectVector(*m, "_NoiseUV", {1.25f, -1.5f, 1.5f, 0});
    // Heights in the tile's stored scale: metres over twice the height range.
    ExpectVector(*m, "_HeightRange", {0.05f, 0.25f, 0, 0});
    ExpectVector(*m, "_HeightSmoothness", {0.01f, 0.02f, 0, 0});
    EXPECT_EQ(k, Keywords{"_HEIGHTFILTER"});  // a global falloff adds nothing per tile
}

TEST_F(FilterSets, CurveTextureSamplesAtTexelOverWidth) {
    FilterSet::Filter f;
    f.curve = engine::Curve({{0, 0, 1, 1}, {1, 1, 1, 1}});  // the identity
    engine::Texture2D* t = f.curveTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 128);
    EXPECT_EQ(t->Height(), 1);
    EXPECT_EQ(t->Format(), engine::TextureFormat::R8);
    EXPECT_EQ(t->LoadChannel(0, 0, 0), 0.0f);
    // Texel 127 holds the curve at 127/128, not at 1.
    EXPECT_EQ(t->LoadChannel(127, 0, 0),
              engine::QuantizeChannel(engine::TextureFormat::R8, 127.0f / 128.0f));
    EXPECT_EQ(t->LoadChannel(64, 0, 0), engine::QuantizeChannel(engine::TextureFormat::R8, 0.5f));
    EXPECT_EQ(f.curveTexture(), t);  // built once
    FilterSet::Filter copy = f;
    // A copied filter builds its own texture instead of sharing the original's.
    EXPECT_NE(copy.curveTexture(), t);
}

TEST_F(FilterSets, TextureWeightTable) {
    auto grass = std::make_shared<engine::TerrainLayer>();
    auto rock = std::make_shared<engine::TerrainLayer>();
    auto sand = std::make_shared<engine::TerrainLayer>();
    FilterSet fs;
    fs.otherTextureWeight = 0.25f;
    // An entry holds a layer, its weight and two further values. Rock is listed twice and one
    // entry has no layer, to test duplicates and a null match.
    fs.textureFilters = {
        {rock, 0.5f, 2, 3}, {nullptr, 0, 9, 9}, {rock, 0.125f, 4, 5}, {sand, 1, 0, 0}};
    // Three layers here and forty more fill positions 0 to 42.
    std::vector<std::shared_ptr<engine::TerrainLayer>> layers = {grass, rock, nullptr};
    for (int i = 0; i < 40; ++i) layers.push_back(std::make_shared<engine::TerrainLayer>());
    layers.push_back(sand);  // position 43: beyond the table
    const FilterSet::TextureWeights& w = fs.GetTextureWeights(layers);
    ASSERT_EQ(w.size(), 32u);
    // The table stores one minus the weight, so the other-texture weight of 0.25 becomes 0.75.
    EXPECT_EQ(w[0], (Vector4{0.75f, 1, 0, 0}));   // no filter: the other-texture weight
    // 1 - 0.125 = 0.875 with the values 4 and 5; the earlier rock entry would have given 0.5, 2
    // and 3.
    EXPECT_EQ(w[1], (Vector4{0.875f, 4, 5, 0}));  // the later filter of a layer wins
    EXPECT_EQ(w[2], (Vector4{0.75f, 1, 0, 0}));   // an empty position matches no filter
    EXPECT_EQ(w[31], (Vector4{0.75f, 1, 0, 0}));
    // The result is a reference to the set's own member, so it is valid only as long as the set
    // is.
    EXPECT_EQ(&w, &fs.terrainLayerWeights);
}

// A spawner above a stamp whose distance field the stamp keeps away from.
class TestSpawner : public engine::Component, public ISpawner {
public:
    // Not owned: the test takes the texture from the pool and gives it back itself.
    engine::RenderTexture* sdf = nullptr;
    engine::RenderTexture* GetSDF(engine::TerrainTile*) override { return sdf; }
    void Initialize() override {}
    void Dispose() override {}
    engine::Bounds GetBounds() const override { return UnboundedBox(); }
    bool IsEnabled() const override { return isActiveAndEnabled(); }
    void StripInBuild() override {}
};

TEST_F(FilterSets, SpawnerDistanceRules) {
    engine::TerrainTile& tile = Tile({0, 0, 0}, {100, 50, 100}, 33);
    OcclusionData od(&tile, 512);
    // Small textures are enough, since the checks compare pointers and read no texels.
    engine::RenderTexture* treeSDF =
        world.gpu().GetTemporary({8, 8, engine::TextureFormat::R16F}, "tree");
    engine::RenderTexture* parentSDF =
        world.gpu().GetTemporary({8, 8, engine::TextureFormat::R16F}, "parent");
    od.treeSDF = treeSDF;
    engine::Transform& spawnerObject = Object("Spawner", {});
    spawnerObject.sceneObject().AddComponent<TestSpawner>().sdf = parentSDF;
    // Group sits between the child and the spawner, so the parent rule has to look further up than
    // one level.
    engine::Transform& child = Object("Child", {}, &Object("Group", {}, &spawnerObject));
    engine::Transform& orphan = Object("Orphan", {});

    struct Case {
        const char* name;
        engine::Transform* at;
        float minTree, maxTree, minObj, maxObj, minParent, maxParent;
        bool keyword;
        Vector4 trees, objects, parent;  // expected (zero: unset)
    };
    // Expected distances are twice those given, in step with the 2 passed below. In the second
    // case the tree maximum of 255 is replaced by the minimum, so {2, 255} becomes {4, 4}, and the
    // object rule {0, 300} becomes {0, 0} and counts as no rule.
    const Case cases[] = {
        {"no rules", &child, 0, 0, 0, 0, 0, 0, false, {}, {}, {}},
        {"a maximum of 255 or more means the minimum",
         &child,
         2,
         255,
         0,
         300,
         0,
         0,
         true,
         {4, 4, 0, 0},
         {},
         {}},
        {"objects only", &child, 0, 0, 1, 3, 0, 0, true, {}, {2, 6, 0, 0}, {}},
        {"parent rule without a parent", &orphan, 0, 0, 0, 0, 1, 2, false, {}, {}, {}},
        {"parent rule under a spawner", &child, 0, 0, 0, 0, 1, 2, true, {}, {}, {2, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = NewMaterial();
        Keywords k;
        // The keyword and the clamp value appear when at least one rule takes effect. A parent
        // rule on the orphan finds no spawner, so that case leaves the material untouched.
        FilterSet::PrepareSDFFilter(k, *m, *c.at, od, 2, true, c.minTree, c.maxTree, c.minObj,
                                    c.maxObj, c.minParent, c.maxParent);
        EXPECT_EQ(k, c.keyword ? Keywords{"_SDFFILTERING"} : Keywords{});
        EXPECT_EQ(m->GetFloat("_SDFClamp"), c.keyword ? 1.0f : 0.0f);
        EXPECT_EQ(m->Has("_SDFClamp"), c.keyword);
        EXPECT_EQ(m->GetVector("_DistancesFromTrees"), c.trees);
        EXPECT_EQ(m->GetTexture("_PlacementSDF"), c.trees == Vector4{} ? nullptr : treeSDF);
        EXPECT_EQ(m->GetVector("_DistancesFromObject"), c.objects);
        // Just the presence of this property is checked, because the test assigns a field for
        // trees and none for objects.
        EXPECT_EQ(m->Has("_PlacementSDF2"), c.objects != Vector4{});
        EXPECT_EQ(m->GetVector("_DistancesFromParent"), c.parent);
        EXPECT_EQ(m->GetTexture("_PlacementSDF3"), c.parent == Vector4{} ? nullptr : parentSDF);
    }
    // The occlusion data lives until the end of the test, so its pointer is cleared before the
    // texture goes back to the pool.
    od.treeSDF = nullptr;
    world.gpu().ReleaseTemporary(treeSDF);
    world.gpu().ReleaseTemporary(parentSDF);
}

}  // namespace
}  // namespace rivlo
