// Composed heights are the same on every machine the game runs on (x86-64 and 64-bit ARM,
// whatever vector lanes the kernels use there): exactly where the kernels do only basic
// arithmetic and sqrt, within one 16-bit code where twist and power call the C library's
// sin, cos and pow. The expected values were composed on x86-64; the ARM test run checks them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "height_world.hpp"

using namespace engine;
using namespace rivlo;
using namespace rivlo::test;

namespace {

std::shared_ptr<Texture2D> Hill() {
    return GenerateStampImage(64, [](float u, float v) {
        const float dx = 2 * u - 1, dz = 2 * v - 1, r2 = dx * dx + dz * dz;
        return r2 < 1 ? (1 - r2) * (1 - r2) * (0.8f + 0.2f * dx) : 0.0f;
    });
}

// A 129² tile under a remapped, eroded stamp with an FBM-moved range falloff, and with
// `libraryMath` a twisted, powered, tilted one beside it.
TerrainTile& Compose(ComposerWorld& w, bool libraryMath) {
    w.Grid(1, 1, {200, 80, 200}, 129);
    HeightStamp& a = AddHeightStamp(w, "hill", {90, 0, 110}, {150, 30, 130}, Hill());
    a.useHeightRemap = true;
    a.remapCurve = engine::Curve({{0, 0, 0, 0}, {1, 1, 2, 2}});
    a.erosion = 0.4f;
    a.falloff.filterType = FalloffFilter::FilterType::Range;
    a.falloff.noise.noiseType = NoiseType::FBM;
    a.falloff.noise.amplitude = 0.15f;
    if (libraryMath) {
        HeightStamp& b = AddHeightStamp(w, "swirl", {120, 0, 80}, {120, 40, 120}, Hill());
        b.mode = CombineMode::Add;
        b.twist = 60;
        b.power = 1.7f;
        b.tiltX = 0.3f;
    }
    w.Tick();
    return w.Tile(0, 0, 1);
}

// FNV-1a over the stored codes.
std::uint64_t Hash(const Texture& t) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::byte b : t.Bytes()) h = (h ^ static_cast<std::uint64_t>(b)) * 1099511628211ull;
    return h;
}

}  // namespace

TEST(SameOnEveryMachine, PlainArithmeticKernelsComposeTheSameBits) {
    ComposerWorld w;
    const Texture& h = Compose(w, false).terrainData->heightmapTexture();
    EXPECT_GT(h.LoadChannel(64, 64, 0), 0.05f);  // the stamp is there
    EXPECT_EQ(Hash(h), 5504004668317010990ull);
}

TEST(SameOnEveryMachine, TwistAndPowerStayWithinOneCode) {
    ComposerWorld w;
    const Texture& h = Compose(w, true).terrainData->heightmapTexture();
    constexpr std::array<int, 16> expected = {0, 0, 0, 2, 500, 1316, 3876, 6759, 9807, 12225, 12526, 9960, 5253, 2065, 1886, 602};
    for (int k = 0; k < 16; ++k) {
        const int x = 8 + 7 * k, z = 120 - 7 * k;
        const int code = static_cast<int>(h.DataU16()[static_cast<std::size_t>(z * h.Width() + x)]);
        EXPECT_LE(std::abs(code - expected[static_cast<std::size_t>(k)]), 1) << x << "," << z;
    }
}
