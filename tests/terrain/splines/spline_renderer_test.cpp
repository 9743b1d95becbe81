// The spline renderer's field channels for open paths (distance beyond the width, height and
// parameter of the nearest point), several splines in one field, splines too short to draw,
// and the work texture sizes.
#include <gtest/gtest.h>

#include <algorithm>

#include "splines_world.hpp"
#include "terrain/splines/spline_renderer.hpp"

namespace rivlo {
namespace {

using engine::Vector3;

// Drives the spline renderer on one 256 m tile and reads back texels of the field it leaves in
// splineSDF. The scene tests build splines in code, call Render, then sample world points through
// At: channel 0 is the signed distance, 1 the height and 2 the parameter of the nearest point, and
// 3 tells whether something was drawn there. Expected distances come from plain geometry, with
// tolerances that cover the gap between a point and its texel's centre.
constexpr Vector3 kTileSize{256, 100, 256};

struct Renderer : ::testing::Test, testing::SplinesWorld {
    engine::TerrainTile& tile = Tile({0, 0, 0}, kTileSize, 513, 512);
    SplineRenderer renderer;

    // Render has to come first, since splineSDF is dereferenced without a check.
    const engine::Texture& Field() { return *renderer.splineSDF; }
    float At(float x, float z, int c = 0) { return testing::FieldAt(Field(), {}, kTileSize, x, z, c); }
};

TEST_F(Renderer, OpenPathHoldsDistanceBeyondItsWidthWithHeightAndParameter) {
    // A straight road at y 10 along z = 128, from x = -50 to 600, 2 m wide at its start and 6 m
    // at its end.
    auto& road = Container("Road", {{-50, 10, 128}, {600, 10, 128}}, false);
    std::vector<SplineWidthData> widths(1);
    widths[0].widthData.Add(0, 2);
    widths[0].widthData.Add(1, 6);
    renderer.Render(world.gpu(), &road.container(), tile, nullptr, nullptr, &widths, nullptr, 512, 20, 256);
    ASSERT_TRUE(renderer.splineSDF);
    EXPECT_EQ(renderer.splineSDF->Name(), kSplineSdfName);
    const float texel = kTileSize.x / 512;
    // At x = 100 the width is 2 + 4 × 150 / 650.
    const float w = 2 + 4 * 150.0f / 650.0f;
    // The expected value is about -2.92 at d = 0 and 17.08 at d = 20. The texel holding z = 128
    // has its centre at 128.25, an offset that the tolerance of one 0.5 m texel absorbs.
    for (float d : {0.0f, 3.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(At(100, 128 + d), d - w, texel) << "the far side";
        EXPECT_NEAR(At(100, 128 - d), d - w, texel) << "an open path has no inside";
    }
    EXPECT_NEAR(At(100, 130, 1), 10, 1e-3f) << "height of the nearest point";
    EXPECT_NEAR(At(100, 130, 2), 150.0f / 650.0f, 2e-3f) << "its parameter";
    EXPECT_EQ(At(100, 130, 3), 1.0f);
    // Beyond the range (maxSDF 20 + the widest width 6) nothing is drawn.
    EXPECT_EQ(At(100, 200), kSplineClearDistance);
    EXPECT_EQ(At(100, 200, 3), 0.0f);
}

TEST_F(Renderer, PositionAndWidthNoiseMoveTheDistanceWithinTheirAmplitude) {
    auto& road = Container("Road", {{-50, 10, 128}, {600, 10, 128}}, false);
    Noise noise;
    noise.noiseType = NoiseType::Simple;
    noise.frequency = 50;  // features about 20 m apart
    noise.amplitude = 3;
    struct Case {
        const char* what;
        const Noise* position;
        const Noise* width;
    };
    for (const Case& c : {Case{"position", &noise, nullptr}, Case{"width", nullptr, &noise}}) {
        SCOPED_TRACE(c.what);
        // Both cases draw with the same renderer, so the second Render replaces the first one's
        // field.
        renderer.Render(world.gpu(), &road.container(), tile, c.position, c.width, nullptr, nullptr, 512, 20, 256);
        float lo = 100, hi = -100;
        for (float x = 10; x < 250; x += 5) {
            const float d = At(x, 138);  // 10 m from the straight centre line
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // The amplitude alone allows 7 to 13. The extra 0.6 covers the texel centre at z = 138.25,
        // which is 10.25 m from the line before noise is applied.
        EXPECT_GT(lo, 10 - 3 - 0.6f);
        EXPECT_LT(hi, 10 + 3 + 0.6f);
        EXPECT_GT(hi - lo, 0.8f) << "the distance follows the noise along the road";
    }
}

TEST_F(Renderer, SplinesOfOneContainerShareTheFieldAndShortOnesDrawNothing) {
    auto& c = Container("Two", {{0, 0, 50}, {256, 0, 50}}, false);
    testing::SplinesWorld::AddSpline(c, {{0, 5, 150}, {256, 5, 150}}, false);
    testing::SplinesWorld::AddSpline(c, {{10, 0, 10}}, false);  // one knot: skipped
    renderer.Render(world.gpu(), &c.container(), tile, nullptr, nullptr, 512, 30,
                    SplineRenderer::RenderDesc::Mode::Path, 64);
    EXPECT_NEAR(At(128, 60), 10, 0.5f);
    EXPECT_NEAR(At(128, 140), 10, 0.5f);
    EXPECT_NEAR(At(128, 140, 1), 5, 1e-3f) << "the nearer spline wins";
    EXPECT_NEAR(At(128, 100), kSplineClearDistance, 0) << "50 m from both, beyond 30";
    // This point is about 3 m from the lone knot but 38 m from the line at z = 50, so a drawn knot
    // would be the one thing within its 30 m range.
    EXPECT_NEAR(At(12, 12), kSplineClearDistance, 0) << "the one-knot spline left nothing";

    // A fresh renderer, so the field found below cannot be one left by the render above.
    SplineRenderer none;
    auto& dot = Container("Dot", {{100, 0, 100}}, false);
    none.Render(world.gpu(), &dot.container(), tile, nullptr, nullptr, 256, 30, SplineRenderer::RenderDesc::Mode::Path,
                64);
    ASSERT_TRUE(none.splineSDF);
    EXPECT_EQ(none.splineSDF->Width(), 256);
    // The steps sample 320 texels, among them (104, 102), about 5 m from the knot and well within
    // the range.
    for (int j = 0; j < 256; j += 17)
        for (int i = 0; i < 256; i += 13) ASSERT_EQ(none.splineSDF->LoadChannel(i, j, 0), kSplineClearDistance);
    EXPECT_EQ(world.gpu().Pool().InUseCount(), 0) << "work textures are released";
}

TEST_F(Renderer, FieldDoesNotDependOnTheThreadCount) {
    auto& loop = Container("Loop", {{30, 0, 30}, {220, 4, 60}, {200, 8, 230}, {40, 2, 180}}, true);
    SplineRenderer many;
    world.gpu().SetMaxThreads(8);
    many.Render(world.gpu(), &loop.container(), tile, nullptr, nullptr, 512, 40, SplineRenderer::RenderDesc::Mode::Area,
                128);
    world.gpu().SetMaxThreads(1);
    renderer.Render(world.gpu(), &loop.container(), tile, nullptr, nullptr, 512, 40,
                    SplineRenderer::RenderDesc::Mode::Area, 128);
    const auto a = many.splineSDF->Bytes(), b = renderer.splineSDF->Bytes();
    // The sizes must match first, because std::equal takes no end for b and would read past a
    // shorter one.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
}

TEST(SplineRendererWorkSize, AtLeastTheAlphaMapAtMost2048) {
    // The result is the larger argument, capped at 2048: 1024 from 256 and 1024, 2048 from 4096,
    // and 512 when the second argument is the smaller.
    EXPECT_EQ(SplineRenderer::WorkSize(256, 1024), 1024);
    EXPECT_EQ(SplineRenderer::WorkSize(256, 4096), 2048);
    EXPECT_EQ(SplineRenderer::WorkSize(512, 256), 512);
}

}  // namespace
}  // namespace rivlo
