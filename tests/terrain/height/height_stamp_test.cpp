// Height stamps: the combine modes on fixed pairs, the plateau a Max stamp raises (and where
// an old stamp's upgrade puts it), seams of a stamp across four tiles, stamp images.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/height_stamp_common.hpp"
#include "terrain/core/height_stamp_kernel.hpp"
#include "terrain/height/height_world.hpp"

using namespace rivlo;
using namespace rivlo::test;
using engine::TerrainTile;
using engine::Vector3;
using engine::Vector4;

namespace {

struct ModeCase {
    CombineMode mode;
    float expected;  // for h = 0.25, t = 0.2 (s = 0.5 of a 0 … 0.4 stamp), blend 0.25
};

}  // namespace

// Every mode through the kernel, on one existing height and one stamp height.
TEST(HeightStampKernel, CombineModesOnAFixedPair) {
    const ModeCase cases[] = {
        {CombineMode::Override, 0.2f},     {CombineMode::Max, 0.25f},
        {CombineMode::Min, 0.2f},          {CombineMode::Add, 0.45f},
        {CombineMode::Subtract, 0.05f},    {CombineMode::Multiply, 0.125f},
        {CombineMode::Average, 0.225f},    {CombineMode::Difference, 0.05f},
        {CombineMode::SqrtMultiply, std::sqrt(0.05f)}, {CombineMode::Blend, 0.2375f},
    };
    engine::GpuDevice gpu(1);
    EnsureHeightKernels(gpu);
    const engine::TextureDesc d{9, 9, engine::TextureFormat::R16, false, true, false};
    engine::RenderTexture source(d, "source"), dest(d, "dest");
    source.Fill({0.25f, 0, 0, 1});
    auto image = FlatImage(0.5f);
    auto m = gpu.CreateMaterial(kHeightmapStampShader);
    m->SetTexture("_StampTex", image.get());
    m->SetVector("_RemapRange", engine::Vector2{0, 1});
    m->SetVector("_ScaleOffset", Vector4{1, 1, 0, 0});
    m->SetVector("_HeightRemap", engine::Vector2{0, 0.4f});
    m->SetFloat("_CombineBlend", 0.25f);
    for (const ModeCase& c : cases) {
        m->SetInt("_CombineMode", static_cast<int>(c.mode));
        ASSERT_TRUE(gpu.Blit(&source, dest, *m)) << gpu.LastError();
        const float h = R16(0.25f);
        const float stampValue = R16(0.5f);  // the image's stored code
        const float expected = R16(CombineHeights(c.mode, h, 0.4f * stampValue, stampValue, 0.25f));
        EXPECT_NEAR(c.expected, CombineHeights(c.mode, 0.25f, 0.2f, 0.5f, 0.25f), 1e-6f) << static_cast<int>(c.mode);
        EXPECT_EQ(dest.LoadChannel(4, 4, 0), expected) << static_cast<int>(c.mode);
        EXPECT_EQ(dest.LoadChannel(0, 8, 0), expected) << static_cast<int>(c.mode);
    }
}

// Remap range, curve, invert, power: the stamp value on its way to a height.
TEST(HeightStampKernel, StampValueIsRemappedCurvedInvertedAndRaised) {
    engine::GpuDevice gpu(1);
    EnsureHeightKernels(gpu);
    const engine::TextureDesc d{5, 5, engine::TextureFormat::R16, false, true, false};
    engine::RenderTexture source(d, "source"), dest(d, "dest");
    auto image = FlatImage(0.5f);
    // A curve that squares its input, baked at i / 256.
    engine::Curve square({{0, 0, 0, 0}, {1, 1, 2, 2}});
    auto curve = BakeRemapCurve(square);
    EXPECT_EQ(curve->LoadChannel(255, 0, 0), R16(square.Evaluate(255.0f / 256.0f)));
    auto m = gpu.CreateMaterial(kHeightmapStampShader);
    m->SetTexture("_StampTex", image.get());
    m->SetVector("_ScaleOffset", Vector4{1, 1, 0, 0});
    m->SetVector("_HeightRemap", engine::Vector2{0, 1});
    m->SetInt("_CombineMode", static_cast<int>(CombineMode::Override));
    struct Case {
        const char* what;
        engine::Vector2 range;
        bool curve, invert;
        float power;
        float expected;
    } cases[] = {
        {"range", {0.2f, 0.6f}, false, false, 1, 0.4f},
        {"curve", {0, 1}, true, false, 1, R16(0.25f)},
        {"invert", {0, 1}, false, true, 1, 0.5f},
        {"range, invert, power 2", {0, 0.5f}, false, true, 2, 0.5625f},
    };
    for (const Case& c : cases) {
        m->SetVector("_RemapRange", c.range);
        m->SetTexture("_HeightRemapCurve", curve.get());
        m->SetFloat("_Invert", c.invert ? 1.0f : 0.0f);
        m->SetFloat("_Power", c.power);
        m->Keywords().Clear();
        if (c.curve) m->EnableKeyword("_USEHEIGHTREMAPCUVE");
        if (c.power != 1) m->EnableKeyword("_USEPOWORTILT");
        ASSERT_TRUE(gpu.Blit(&source, dest, *m));
        EXPECT_NEAR(dest.LoadChannel(2, 2, 0), c.expected, 1.0f / 65535) << c.what;
    }
}

// A Max stamp of a flat image raises a plateau to its top inside the footprint and leaves the
// rest; an old stamp (version 0, Max) is put at y = 0 when first enabled, then never again.
TEST(HeightStamp, MaxStampRaisesAPlateauToItsTopAndTheVersionZeroStampSnapsToTheGround) {
    for (int version : {2, 0}) {
        ComposerWorld w;
        w.Grid(1, 1, {100, 50, 100}, 33);
        HeightStamp& s = AddHeightStamp(w, "plateau", {50, 10, 50}, {40, 20, 40}, FlatImage(1.0f), version);
        w.Tick();
        EXPECT_EQ(s.version, 2);
        const TerrainTile& t = w.Tile(0, 0, 1);
        // RealHeight 100 m: version 2 tops out at 30 m, the snapped stamp at 20 m.
        const float top = version == 2 ? 0.3f : 0.2f;
        EXPECT_EQ(ComposerWorld::HeightAt(t, 16, 16), R16(top)) << version;
        EXPECT_EQ(ComposerWorld::HeightAt(t, 12, 19), R16(top)) << version;  // (39, 61) m, inside 0.8 of the box
        EXPECT_EQ(ComposerWorld::HeightAt(t, 2, 16), 0.0f) << version;       // x = 7.8 m, outside
        EXPECT_EQ(ComposerWorld::HeightAt(t, 16, 30), 0.0f) << version;
        // Moved back up and enabled again: version 2 now, so it stays where it is put.
        s.sceneObject().SetActive(false);
        s.transform().SetPosition({50, 10, 50});
        s.sceneObject().SetActive(true);
        w.Tick();
        EXPECT_FLOAT_EQ(s.transform().position().y, 10.0f);
        EXPECT_EQ(ComposerWorld::HeightAt(t, 16, 16), R16(0.3f)) << version;
    }
}

// A hill centred on the corner of four tiles: every shared border sample is the same 16-bit
// value in each tile that holds it, the four-tile corner too, and the border normals agree.
TEST(HeightStamp, StampOverFourTilesLeavesEveryBorderSampleAndNormalEqual) {
    ComposerWorld w;
    w.Grid(2, 2, {100, 50, 100}, 33);
    NormalCapture normals;
    w.composer->observer = &normals;
    StampImage hill = LoadStampImage(std::filesystem::path(RIVLO_SOURCE_DIR) / "assets/stamps/round_hill.png");
    ASSERT_TRUE(hill) << hill.error;
    HeightStamp& s = AddHeightStamp(w, "hill", {100, 0, 100}, {130, 40, 130}, std::move(hill.texture));
    s.twist = 30;  // nothing in it is symmetric about the border
    w.Tick();
    const int last = 32;
    const auto code = [](const TerrainTile& t, int x, int z) { return t.terrainData->heightmapTexture().DataU16()[z * 33 + x]; };
    const TerrainTile &a = w.Tile(0, 0, 2), &b = w.Tile(1, 0, 2), &c = w.Tile(0, 1, 2), &d = w.Tile(1, 1, 2);
    int raised = 0;
    for (int i = 0; i <= last; ++i) {
        EXPECT_EQ(code(a, last, i), code(b, 0, i)) << "a|b row " << i;
        EXPECT_EQ(code(c, last, i), code(d, 0, i)) << "c|d row " << i;
        EXPECT_EQ(code(a, i, last), code(c, i, 0)) << "a/c column " << i;
        EXPECT_EQ(code(b, i, last), code(d, i, 0)) << "b/d column " << i;
        raised += code(a, last, i) > 0;
    }
    EXPECT_GT(raised, 10);  // the border runs through the hill
    EXPECT_EQ(code(a, last, last), code(b, 0, last));
    EXPECT_EQ(code(a, last, last), code(c, last, 0));
    EXPECT_EQ(code(a, last, last), code(d, 0, 0));
    EXPECT_GT(code(a, last, last), 10000);  // the hill top
    ASSERT_EQ(normals.normals.size(), 4u);
    const auto normal = [&](const TerrainTile& t, int x, int z) { return normals.normals.at(&t)->Load(x, z); };
    const auto near = [](Vector4 p, Vector4 q) {
        return std::fabs(p.x - q.x) <= 1.0f / 255 && std::fabs(p.y - q.y) <= 1.0f / 255 && std::fabs(p.z - q.z) <= 1.0f / 255;
    };
    int sloped = 0;
    for (int i = 0; i <= last; ++i) {
        EXPECT_TRUE(near(normal(a, last, i), normal(b, 0, i))) << "a|b row " << i;
        EXPECT_TRUE(near(normal(c, last, i), normal(d, 0, i))) << "c|d row " << i;
        EXPECT_TRUE(near(normal(a, i, last), normal(c, i, 0))) << "a/c column " << i;
        EXPECT_TRUE(near(normal(b, i, last), normal(d, i, 0))) << "b/d column " << i;
        sloped += normal(a, last, i).y < 0.98f;
    }
    EXPECT_GT(sloped, 5);
    EXPECT_TRUE(near(normal(a, last, last), normal(d, 0, 0)));
    w.composer->observer = nullptr;
}

// Stamp images: 16-bit and 8-bit greyscale files, and a bad file named in the error.
TEST(StampImage, LoadsSixteenAndEightBitFilesAndNamesABadOne) {
    StampImage mesa = LoadStampImage(std::filesystem::path(RIVLO_SOURCE_DIR) / "assets/stamps/mesa.png");
    ASSERT_TRUE(mesa) << mesa.error;
    EXPECT_EQ(mesa.texture->Format(), engine::TextureFormat::R16);
    EXPECT_GT(mesa.texture->LoadChannel(128, 128, 0), 0.9f);  // the mesa's top
    EXPECT_EQ(mesa.texture->LoadChannel(0, 0, 0), 0.0f);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rivlo-stamp-image-test";
    std::filesystem::create_directories(dir);
    const unsigned char grey[4] = {0, 51, 128, 255};
    ASSERT_NE(stbi_write_png((dir / "eight.png").string().c_str(), 2, 2, 1, grey, 2), 0);
    StampImage eight = LoadStampImage(dir / "eight.png");
    ASSERT_TRUE(eight) << eight.error;
    EXPECT_EQ(eight.texture->DataU16()[1], 51 * 257);
    EXPECT_EQ(eight.texture->DataU16()[3], 65535);

    {
        std::ofstream bad(dir / "bad.png");
        bad << "not an image";
    }
    StampImage bad = LoadStampImage(dir / "bad.png");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find("bad.png"), std::string::npos) << bad.error;
    StampImage missing = LoadStampImage(dir / "missing.png");
    EXPECT_NE(missing.error.find("missing.png"), std::string::npos) << missing.error;
    std::filesystem::remove_all(dir);
}
