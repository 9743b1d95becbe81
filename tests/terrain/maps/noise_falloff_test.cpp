// The shared per-texel noise and falloff, read from a material as the stamps set it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/height_pass_rows.hpp"
#include "terrain/core/noise_kernels.hpp"

using namespace engine;
using namespace rivlo;

namespace {

constexpr PropertyId kNoiseUv = PropertyToId("_NoiseUV");

// A pass that writes the falloff at each texel, the target spanning the stamp's footprint
// (stamp uv = tile uv), and one that writes the "_Weight" noise.
struct FalloffDevice {
    GpuDevice gpu{1};
    FalloffDevice() {
        gpu.Shaders().Register("Test/Falloff", {{"F", TexelPass([](const PassContext& c, Vector2 uv, int, int) {
                                                     const FalloffParams f = ReadFalloff(c);
                                                     const FalloffPoint at{uv, uv, {uv.x * 100, uv.y * 100}, NoiseWorldKm(c.Vector(kNoiseUv), uv)};
                                                     return Vector4{EvaluateFalloff(f, at), 0, 0, 0};
                                                 })}});
        gpu.Shaders().Register("Test/Noise", {{"N", TexelPass([](const PassContext& c, Vector2 uv, int, int) {
                                                   const NoiseParams n = ReadNoise(c, "_WEIGHT", "_Weight");
                                                   return Vector4{EvaluateNoise(n, {NoiseWorldKm(c.Vector(kNoiseUv), uv), uv}), 0, 0, 0};
                                               })}});
    }
    // The falloff at texel centres of a 20 x 20 target (uv = (i + 0.5) / 20).
    std::unique_ptr<RenderTexture> Run(const Material& m) {
        auto out = std::make_unique<RenderTexture>(TextureDesc{20, 20, TextureFormat::R32F});
        EXPECT_TRUE(gpu.Draw(*out, m)) << gpu.LastError();
        return out;
    }
};

}  // namespace

TEST(Noise, EachKindStaysInRangeAndDiffersFromTheOthers) {
    std::vector<std::vector<float>> kinds;
    for (NoiseKind k : {NoiseKind::Simple, NoiseKind::FBM, NoiseKind::Worley, NoiseKind::Worm, NoiseKind::WormFBM}) {
        NoiseParams n;
        n.kind = k;
        n.frequency = 3;
        std::vector<float> v;
        double sum = 0;
        for (int i = 0; i < 400; ++i) {
            const float x = 0.0137f * static_cast<float>(i * 7 % 400), y = 0.0113f * static_cast<float>(i);
            const float value = EvaluateNoise(n, {{x, y}, {}});
            ASSERT_GE(value, -1.0f);
            ASSERT_LE(value, 1.0f);
            v.push_back(value);
            sum += value;
        }
        if (k == NoiseKind::Simple || k == NoiseKind::FBM) {
            EXPECT_LT(std::fabs(sum / 400), 0.25) << static_cast<int>(k);
        }
        for (const auto& other : kinds) EXPECT_NE(v, other);
        kinds.push_back(v);
    }
    NoiseParams none;
    EXPECT_EQ(EvaluateNoise(none, {{0.3f, 0.4f}, {}}), 0.0f);
    // Lattice points of gradient noise are zero; amplitude and balance scale and shift.
    NoiseParams simple;
    simple.kind = NoiseKind::Simple;
    simple.frequency = 1;
    simple.amplitude = 0.5f;
    simple.balance = 0.25f;
    EXPECT_EQ(EvaluateNoise(simple, {{3, -2}, {}}), 0.25f);
}

TEST(Noise, FixedValuesSoEveryMachineAndChangeIsCaught) {
    // Integer hashing, polynomials and sqrt only: these hold to the bit on every architecture
    // (built with -ffp-contract=off). A change here changes every composed world.
    struct Case { NoiseKind kind; float value; };
    const Case cases[] = {{NoiseKind::Simple, 0x1.8e6fe2p-4f}, {NoiseKind::FBM, 0x1.f1119cp-4f},
                          {NoiseKind::Worley, -0x1.6334cp-4f}, {NoiseKind::Worm, 0x1.9c6408p-1f},
                          {NoiseKind::WormFBM, 0x1.75ed6ep-1f}};
    NoiseParams n;
    n.frequency = 1;
    for (const Case& c : cases) {
        n.kind = c.kind;
        EXPECT_EQ(EvaluateNoise(n, {{12.3f, -4.56f}, {}}), c.value) << static_cast<int>(c.kind);
    }
    EXPECT_NE(GradientNoise({12.3f, -4.56f}, 1), GradientNoise({12.3f, -4.56f})) << "the seed picks another field";
    // Worley peaks at its feature points.
    float best = -2;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) best = std::max(best, WorleyNoise({static_cast<float>(i) / 64, static_cast<float>(j) / 64}));
    EXPECT_GT(best, 0.9f);
}

// The row form gives the per-texel values to the bit: every kind, lattice crossings, negative
// and far-off points, and a row whose length is not a multiple of the lanes.
TEST(Noise, RowFormEqualsThePerTexelForm) {
    std::vector<float> x, y;
    for (int i = 0; i < 203; ++i) {
        x.push_back(-3.0f + 0.0371f * static_cast<float>(i));
        y.push_back(2.0f - 0.0193f * static_cast<float>(i * 5 % 203));
    }
    for (float far : {-1.0f, 0.0f, 1.0f, 1.0e6f, -2.0e8f, 3.0e8f, 0.99999994f, -0.0f}) {
        x.push_back(far);
        y.push_back(-far * 0.5f);
    }
    const int count = static_cast<int>(x.size());
    for (NoiseKind k : {NoiseKind::None, NoiseKind::Simple, NoiseKind::FBM, NoiseKind::Worley, NoiseKind::Worm,
                        NoiseKind::WormFBM}) {
        NoiseParams n;
        n.kind = k;
        n.frequency = 2.7f;
        n.offset = 0.31f;
        n.amplitude = 0.6f;
        n.balance = -0.05f;
        std::vector<float> row(x.size(), 7.0f);
        EvaluateNoiseRow(n, x.data(), y.data(), count, row.data());
        for (int i = 0; i < count; ++i) {
            const Vector2 p{x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]};
            ASSERT_EQ(std::bit_cast<std::uint32_t>(row[static_cast<std::size_t>(i)]), std::bit_cast<std::uint32_t>(EvaluateNoise(n, {p, p})))
                << static_cast<int>(k) << " at " << i;
        }
    }
}

TEST(Noise, WorldSpaceNoiseIsContinuousAcrossTilesAndStampSpaceFollowsTheStamp) {
    FalloffDevice d;
    auto m = d.gpu.CreateMaterial("Test/Noise");
    m->EnableKeyword("_WEIGHTFBM");
    m->SetVector("_WeightNoise", Vector4{10, 1, 0, 0});
    // Two 1000 m tiles side by side: the right edge of one and the left edge of the next are
    // the same world line.
    m->SetVector("_NoiseUV", Vector4{0, 0, 1, 0});
    NoiseParams n;
    n.kind = NoiseKind::FBM;
    const float leftEdge = EvaluateNoise(n, {NoiseWorldKm({0, 0, 1, 0}, {1.0f, 0.3f}), {}});
    const float rightStart = EvaluateNoise(n, {NoiseWorldKm({1, 0, 1, 0}, {0.0f, 0.3f}), {}});
    EXPECT_EQ(leftEdge, rightStart);
    auto world = d.Run(*m);
    m->SetVector("_WeightNoise2", Vector4{1, 0, 0, 0});  // stamp space
    m->SetVector("_NoiseUV", Vector4{5, 5, 1, 0});       // moving the tile changes nothing now
    auto stamp = d.Run(*m);
    EXPECT_EQ(stamp->LoadChannel(3, 4, 0), world->LoadChannel(3, 4, 0)) << "both at p = uv";
    m->SetVector("_WeightNoise2", Vector4{0, 0, 0, 0});
    auto moved = d.Run(*m);
    EXPECT_NE(moved->LoadChannel(3, 4, 0), world->LoadChannel(3, 4, 0));

    // A texture noise reads its channel, scaled and offset.
    RenderTexture tex({4, 4, TextureFormat::RGBA8});
    tex.Fill(Vector4{0, 1, 0, 0});
    m->Keywords().Assign({"_WEIGHTNOISETEXTURE"});
    m->SetTexture("_WeightNoiseTexture", &tex, {1, 1}, {0, 0});
    m->SetFloat("_WeightNoiseChannel", 1);
    EXPECT_EQ(d.Run(*m)->LoadChannel(7, 7, 0), 1.0f);
}

TEST(Falloff, ShapesBandsAndEasings) {
    FalloffDevice d;
    auto m = d.gpu.CreateMaterial("Test/Falloff");
    // Texel i of 20 sits at uv (i + 0.5) / 20: d = |2uv − 1| = |i − 9.5| / 10.
    EXPECT_EQ(d.Run(*m)->LoadChannel(0, 0, 0), 1.0f) << "Global";
    m->EnableKeyword("_USEFALLOFF");
    m->SetVector("_Falloff", Vector4{0.5f, 0.9f, 0, 0});
    auto box = d.Run(*m);
    EXPECT_EQ(box->LoadChannel(10, 10, 0), 1.0f);
    EXPECT_NEAR(box->LoadChannel(17, 10, 0), 1.0f - (0.75f - 0.5f) / 0.4f, 1e-6f);
    EXPECT_NEAR(box->LoadChannel(17, 17, 0), box->LoadChannel(17, 10, 0), 1e-6f) << "box: the larger axis";
    EXPECT_EQ(box->LoadChannel(19, 10, 0), 0.0f);
    m->Keywords().Assign({"_USEFALLOFFRANGE"});
    auto radial = d.Run(*m);
    EXPECT_LT(radial->LoadChannel(17, 17, 0), radial->LoadChannel(17, 10, 0)) << "range: radial";
    struct Ease { const char* keyword; float t, eased; };
    const Ease eases[] = {{"_FALLOFFSMOOTHSTEP", 0.625f, 0.625f * 0.625f * (3 - 1.25f)},
                          {"_FALLOFFEASEIN", 0.625f, 0.625f * 0.625f},
                          {"_FALLOFFEASEOUT", 0.625f, 1 - 0.375f * 0.375f},
                          {"_FALLOFFEASEINOUT", 0.625f, 1 - 2 * 0.375f * 0.375f}};
    for (const Ease& e : eases) {
        m->Keywords().Assign({"_USEFALLOFF", e.keyword});
        EXPECT_NEAR(d.Run(*m)->LoadChannel(17, 10, 0), 1.0f - e.eased, 1e-6f) << e.keyword;
    }
    // Falloff noise offsets the distance by its value.
    m->Keywords().Assign({"_USEFALLOFF", "_FALLOFFNOISE"});
    m->SetVector("_FalloffNoise", Vector4{0, 0, 0, 0.05f});  // amplitude 0, balance 0.05
    EXPECT_NEAR(d.Run(*m)->LoadChannel(17, 10, 0), 1.0f - (0.75f + 0.05f - 0.5f) / 0.4f, 1e-6f);
}

// A height row's falloff, which evaluates its noise a row at a time and only where the noise
// can move the band, equals the per-texel falloff to the bit: box and range shapes, empty
// and inverted bands, stamp and world noise, a noise wider than the band.
TEST(Falloff, HeightRowsEqualThePerTexelFalloff) {
    constexpr int n = 181;
    PassRow pass;
    pass.y = 77;
    pass.width = n;
    pass.height = n;
    const HeightRow row = HeightRowOf(pass);
    const Matrix4x4 m = Matrix4x4::TRS({-0.3f, -0.1f, 0}, Quaternion::Euler(0, 0, 20), {1.6f, 1.5f, 1});
    const UvRow stamp = StampRow(m, row.uv);
    std::vector<float> px(n), py(n), out(n);
    for (int x = 0; x < n; ++x) {
        px[static_cast<std::size_t>(x)] = stamp.At(x).x;
        py[static_cast<std::size_t>(x)] = stamp.At(x).y;
    }
    const Vector4 noiseUv{0.5f, 1.0f, 0.25f, 0};
    for (FalloffShape shape : {FalloffShape::Box, FalloffShape::Range})
        for (Vector2 range : {Vector2{0.6f, 0.9f}, Vector2{0.7f, 0.7f}, Vector2{0.9f, 0.2f}})
            for (float amplitude : {0.05f, 0.5f})
                for (bool stampSpace : {false, true}) {
                    FalloffParams f;
                    f.shape = shape;
                    f.range = range;
                    f.easing = FalloffEasing::EaseOut;
                    f.noise.kind = NoiseKind::FBM;
                    f.noise.frequency = 7;
                    f.noise.amplitude = amplitude;
                    f.noise.balance = -0.02f;
                    f.noise.stampSpace = stampSpace;
                    FalloffRow(f, noiseUv, row, px.data(), py.data(), n, out.data());
                    int partial = 0;
                    for (int x = 0; x < n; ++x) {
                        const Vector2 t{row.tileUv.At(x).x, row.tileUv.origin.y};
                        const Vector2 km = NoiseWorldKm(noiseUv, t);
                        const float expected = EvaluateFalloff(
                            f, {{px[static_cast<std::size_t>(x)], py[static_cast<std::size_t>(x)]}, t, {km.x * 1000, km.y * 1000}, km});
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(out[static_cast<std::size_t>(x)]), std::bit_cast<std::uint32_t>(expected))
                            << static_cast<int>(shape) << " " << range.x << " " << amplitude << " at " << x;
                        partial += expected > 0 && expected < 1;
                    }
                    if (range.y > range.x) {
                        EXPECT_GT(partial, 5);
                    }
                }
}

TEST(Falloff, TexturesPaintMasksAndAreas) {
    FalloffDevice d;
    auto m = d.gpu.CreateMaterial("Test/Falloff");
    // A painted mask: left half 0.25, right half 1 (R16, as a paint mask is).
    RenderTexture mask({2, 1, TextureFormat::R16});
    mask.SetFilter(FilterMode::Point);
    mask.StoreChannel(0, 0, 0, 0.25f);
    mask.StoreChannel(1, 0, 0, 1.0f);
    m->Keywords().Assign({"_USEFALLOFFTEXTURE", "_CLAMPFALLOFFTEXTURE"});
    m->SetTexture("_FalloffTexture", &mask);
    m->SetVector("_FalloffTextureParams", Vector4{1, 0, 0, 0});
    m->SetVector("_FalloffTextureRotScale", Vector4{0, 1, 0, 0});
    m->SetVector("_Falloff", Vector4{1, 1, 0, 0});
    auto painted = d.Run(*m);
    EXPECT_EQ(painted->LoadChannel(2, 10, 0), DecodeUNorm16(EncodeUNorm16(0.25f)));
    EXPECT_EQ(painted->LoadChannel(17, 10, 0), 1.0f);
    // Turned by 180 degrees the halves swap; scaled by 0.5 the clamped texture leaves the edge at 0.
    m->SetVector("_FalloffTextureRotScale", Vector4{180, 1, 0, 0});
    EXPECT_EQ(d.Run(*m)->LoadChannel(17, 10, 0), DecodeUNorm16(EncodeUNorm16(0.25f)));
    m->SetVector("_FalloffTextureRotScale", Vector4{0, 0.5f, 0, 0});
    EXPECT_EQ(d.Run(*m)->LoadChannel(1, 10, 0), 0.0f);
    // A texture falloff with a band: d = 1 − v through (0.5, 0.9).
    m->SetVector("_FalloffTextureRotScale", Vector4{0, 1, 0, 0});
    m->SetVector("_Falloff", Vector4{0.5f, 0.9f, 0, 0});
    EXPECT_NEAR(d.Run(*m)->LoadChannel(2, 10, 0), 1.0f - (0.75f - 0.5f) / 0.4f, 1e-4f);
    EXPECT_EQ(d.Run(*m)->LoadChannel(17, 10, 0), 1.0f);
    m->SetTexture("_FalloffTexture", nullptr);
    EXPECT_EQ(d.Run(*m)->LoadChannel(10, 10, 0), 0.0f) << "no texture, no effect";

    // A spline area without a distance field (a tile outside it) has no effect at all.
    m->Keywords().Assign({"_USEFALLOFFSPLINEAREA"});
    EXPECT_EQ(d.Run(*m)->LoadChannel(10, 10, 0), 0.0f);
    RenderTexture field({1, 1, TextureFormat::R32F});
    field.StoreChannel(0, 0, 0, -3.0f);  // 3 m inside
    m->SetTexture("_FalloffTexture", &field);
    m->SetFloat("_FalloffAreaRange", 6.0f);
    m->SetFloat("_FalloffAreaBoost", 0.5f);
    EXPECT_NEAR(d.Run(*m)->LoadChannel(10, 10, 0), 0.75f, 1e-6f);

    // A paint area covering world x 0 .. 50 (the left half of the 100 m target).
    RenderTexture area({1, 1, TextureFormat::R16});
    area.StoreChannel(0, 0, 0, 0.5f);
    m->Keywords().Assign({"_USEFALLOFFPAINTAREA"});
    m->SetTexture("_PaintAreaFalloffTexture", &area);
    m->SetMatrix("_PaintAreaMatrix", (Matrix4x4::Translate({25, 0, 50}) * Matrix4x4::Scale({50, 1, 100})).Inverse());
    m->SetFloat("_PaintAreaClamp", 1.0f);
    auto clamped = d.Run(*m);
    EXPECT_NEAR(clamped->LoadChannel(4, 10, 0), 0.5f, 1e-4f);
    EXPECT_EQ(clamped->LoadChannel(15, 10, 0), 0.0f);
    m->SetFloat("_PaintAreaClamp", 0.0f);
    EXPECT_EQ(d.Run(*m)->LoadChannel(15, 10, 0), 1.0f);
}
