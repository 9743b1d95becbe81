// Noise, easing and keyword builder: the keyword suffixes, the four noise properties and the
// order in which a material receives a stamp's keywords.
#include <gtest/gtest.h>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "terrain/core/easing.hpp"
#include "terrain/core/keyword_builder.hpp"
#include "terrain/core/noise.hpp"

namespace rivlo {
namespace {

using engine::Vector4;

// Each noise type is checked by two routes that must agree: the static KeywordLookup, which
// returns the prefix with its suffix, and EnableKeyword on an instance, which writes into the
// caller's list.
TEST(StampNoise, KeywordOfEveryNoiseTypeAndEasing) {
    const struct {
        NoiseType type;
        const char* keyword;
    } noises[] = {{NoiseType::None, ""},
                  {NoiseType::Simple, "_FALLOFFNOISE"},
                  {NoiseType::FBM, "_FALLOFFFBM"},
                  {NoiseType::Worley, "_FALLOFFWORLEY"},
                  {NoiseType::Worm, "_FALLOFFWORM"},
                  {NoiseType::WormFBM, "_FALLOFFWORMFBM"},
                  {NoiseType::Texture, "_FALLOFFNOISETEXTURE"}};
    for (const auto& c : noises) {
        EXPECT_EQ(Noise::KeywordLookup("_FALLOFF", c.type), c.keyword);
        Noise n;
        n.noiseType = c.type;
        std::vector<std::string> keywords;
        n.EnableKeyword("_FALLOFF", keywords);
        // None expects an empty list and not a list holding one empty string, although the lookup
        // itself returns "" for it.
        const std::vector<std::string> expected = c.type == NoiseType::None
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.keyword};
        EXPECT_EQ(keywords, expected);
    }
    const struct {
        BlendShape blend;
        const char* keyword;
    } easings[] = {{BlendShape::Linear, ""},
                   {BlendShape::Smoothstep, "_FALLOFFSMOOTHSTEP"},
                   {BlendShape::EaseIn, "_FALLOFFEASEIN"},
                   {BlendShape::EaseOut, "_FALLOFFEASEOUT"},
                   {BlendShape::EaseInOut, "_FALLOFFEASEINOUT"}};
    for (const auto& c : easings) {
        Easing e;
        e.blend = c.blend;
        std::vector<std::string> keywords;
        e.EnableKeyword("_FALLOFF", keywords);
        // Linear follows the same rule as the None noise: Keyword gives "" and nothing is added to
        // the list. For the other shapes only the count is taken from the list; the text is
        // compared through Keyword.
        EXPECT_EQ(keywords.size(), c.blend == BlendShape::Linear ? 0u : 1u);
        EXPECT_EQ(e.Keyword("_FALLOFF"), c.keyword);
    }
}

TEST(StampNoise, PrepareMaterialSetsTheFourPropertiesWhateverTheType) {
    engine::GpuDevice gpu(1);
    // The material is created by shader name, so the shader is registered first. Its single pass
    // returns a zero vector and is not drawn here; the test only reads back properties set on the
    // material.
    gpu.Shaders().Register(
        "Hidden/Test/Stamp",
        {{"p", engine::TexelPass([](auto&, auto, int, int) { return Vector4{}; })}});
    auto mat = gpu.CreateMaterial("Hidden/Test/Stamp");
    auto tex =
        std::make_shared<engine::Texture2D>(engine::TextureDesc{4, 4, engine::TextureFormat::R8});

    Noise n;
    // All four values differ, so a swapped component would show: frequency, amplitude, offset and
    // balance are expected as x, y, z and w of _FalloffNoise, here (3, 0.5, 2, -1).
    n.frequency = 3;
    n.amplitude = 0.5f;
    n.offset = 2;
    n.balance = -1;
    n.noiseSpace = NoiseSpace::Stamp;
    n.texture = tex;
    n.textureST = {2, 3, 0.25f, 0.5f};
    n.channel = TextureChannel::B;
    std::vector<std::string> keywords;
    n.PrepareMaterial(*mat, "_FALLOFF", "_Falloff", keywords);
    EXPECT_TRUE(keywords.empty());  // type None: properties, but no keyword
    EXPECT_EQ(mat->GetVector("_FalloffNoise"), (Vector4{3, 0.5f, 2, -1}));
    // With noiseSpace set to Stamp, x is expected to be 1 and the other three components 0.
    EXPECT_EQ(mat->GetVector("_FalloffNoise2"), (Vector4{1, 0, 0, 0}));
    EXPECT_EQ(mat->GetTexture("_FalloffNoiseTexture"), tex.get());
    EXPECT_EQ(mat->GetVector("_FalloffNoiseTexture_ST"), (Vector4{2, 3, 0.25f, 0.5f}));
    EXPECT_EQ(mat->GetFloat("_FalloffNoiseChannel"), 2.0f);

    // The scale is read from the first two components of textureST and the offset from the last
    // two, so scale.x is 2 and offset.y is 0.5. The clone points at the same texture object; no
    // texels are duplicated.
    const Noise copy = n.Clone();
    EXPECT_EQ(copy.GetTextureScale().x, 2);
    EXPECT_EQ(copy.GetTextureOffset().y, 0.5f);
    EXPECT_EQ(copy.texture, tex);
}

TEST(StampKeywordBuilder, AssignReplacesTheSetWithInitialThenFilterKeywords) {
    engine::GpuDevice gpu(1);
    gpu.Shaders().Register(
        "Hidden/Test/Stamp",
        {{"p", engine::TexelPass([](auto&, auto, int, int) { return Vector4{}; })}});
    auto mat = gpu.CreateMaterial("Hidden/Test/Stamp");
    // Enabled before Assign so that its absence from the expected string proves the old set is
    // dropped, not extended.
    mat->EnableKeyword("_STALE");

    KeywordBuilder b;
    b.initialKeywords = {"_TWIST"};
    b.Add("_USEFALLOFF");
    b.Add("_HEIGHTFILTER");
    b.Add("_USEFALLOFF");  // duplicates are kept by the builder
    b.Add("_SLOPEFILTER");
    b.Remove("_HEIGHTFILTER");
    EXPECT_EQ(b.keywords, (std::vector<std::string>{"_USEFALLOFF", "_USEFALLOFF", "_SLOPEFILTER"}));
    b.Assign(*mat);
    // The builder's list still holds _USEFALLOFF twice, but the material reports it once, and the
    // initial _TWIST comes first.
    EXPECT_EQ(mat->Keywords().ToString(), "_TWIST _USEFALLOFF _SLOPEFILTER");

    // With both lists emptied, Assign still replaces: the three keywords given above leave the
    // material.
    b.Clear();
    b.ClearInitial();
    b.Assign(*mat);
    EXPECT_TRUE(mat->Keywords().Empty());
}

}  // namespace
}  // namespace rivlo
