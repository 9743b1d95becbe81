// The spline path carves the heights along its spline through a real composition: flat at the
// spline's height within its width, untouched beyond the embankment, the same on both sides of
// a tile seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "path_world.hpp"

namespace rivlo {
namespace {

struct CarvedPath : ::testing::Test, testing::PathWorld {
    CarvedPath() { Tick(3); }
    static float Metres(const engine::TerrainTile& t, int x, int z) {
        return HeightAt(t, x, z) * 2.0f * t.terrainData->size.y;
    }
};

TEST_F(CarvedPath, FlatWithinTheWidthUntouchedBeyondTheEmbankmentAndSeamless) {
    const float texel = 256.0f / 512.0f;
    for (int tileIndex = 0; tileIndex < 2; ++tileIndex) {
        const engine::TerrainTile& t = *tiles[static_cast<std::size_t>(tileIndex)];
        SCOPED_TRACE(tileIndex);
        int flatWrong = 0, farWrong = 0, flat = 0;
        for (int z = 0; z < 513; ++z) {
            const float d = std::fabs(static_cast<float>(z) * texel - 128.0f);
            for (int x = 0; x < 513; ++x) {
                const float h = Metres(t, x, z);
                if (d <= 4.0f) {
                    ++flat;
                    if (std::fabs(h - 10.0f) > 0.05f) ++flatWrong;
                } else if (d > 8.0f + texel && h != 0.0f) {
                    ++farWrong;
                }
            }
        }
        EXPECT_EQ(flat, 17 * 513);
        EXPECT_EQ(flatWrong, 0);
        EXPECT_EQ(farWrong, 0);
    }
    // The embankment falls between the two.
    EXPECT_GT(Metres(*tiles[0], 100, 256 + 12), 0.5f);
    EXPECT_LT(Metres(*tiles[0], 100, 256 + 12), 9.5f);
    for (int z = 0; z < 513; ++z) ASSERT_EQ(HeightAt(*tiles[0], 512, z), HeightAt(*tiles[1], 0, z)) << z;
}

TEST_F(CarvedPath, ATrenchFollowsItsProfileCurveAcrossTheWidth) {
    // 2 m deep on the spline, nothing at the edge of the width.
    path->trench = 2;
    path->useTrenchCurve = true;
    path->trenchCurve = engine::Curve({{0, 1, -1, -1}, {1, 0, -1, -1}});
    composer->Invalidate(std::nullopt, InvalidateType::All);
    Tick(3);
    ASSERT_TRUE(path->cachedSplineTrenchWeight);
    // On the spline the field reads a quarter metre (half a field texel between two texel
    // centres), so the profile there is 1 − 0.25 / 4.
    EXPECT_NEAR(Metres(*tiles[0], 100, 256), 8, 0.15f);
    EXPECT_NEAR(Metres(*tiles[0], 100, 256 + 4), 9, 0.05f) << "2 m from the spline, half the width";
    EXPECT_NEAR(Metres(*tiles[0], 100, 256 + 8), 10, 0.05f);
}

TEST_F(CarvedPath, WithoutHeightChangesTheTilesStayFlat) {
    path->modifyHeightMap = false;
    composer->Invalidate(std::nullopt, InvalidateType::All);
    Tick(3);
    EXPECT_TRUE(IsFlatAt(*tiles[0], 0.0f));
    EXPECT_TRUE(IsFlatAt(*tiles[1], 0.0f));
}

}  // namespace
}  // namespace rivlo

namespace rivlo {
namespace {

TEST_F(CarvedPath, HeightNoiseRoughensTheStripWithinItsAmplitudeAndEmbankmentNoiseMovesItsEdge) {
    path->heightNoise.noiseType = NoiseType::Simple;
    path->heightNoise.frequency = 50;  // features about 20 m apart
    path->heightNoise.amplitude = 0.5f;
    path->embankmentNoise.noiseType = NoiseType::Simple;
    path->embankmentNoise.frequency = 50;
    path->embankmentNoise.amplitude = 2;
    composer->Invalidate(std::nullopt, InvalidateType::All);
    Tick(3);
    float lo = 100, hi = -100;
    int outside = 0;
    std::vector<int> edge;  // per column, the first row north of the spline left at 0
    for (int x = 0; x < 513; x += 8) {
        for (int z = 256 - 8; z <= 256 + 8; ++z) {
            const float h = Metres(*tiles[0], x, z);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
            if (std::fabs(h - 10) > 0.55f) ++outside;
        }
        int z = 256 + 9;
        while (z < 300 && Metres(*tiles[0], x, z) != 0.0f) ++z;
        edge.push_back(z);
    }
    EXPECT_EQ(outside, 0) << "within the noise's amplitude";
    EXPECT_GT(hi - lo, 0.3f) << "and no longer flat";
    EXPECT_GT(*std::max_element(edge.begin(), edge.end()) - *std::min_element(edge.begin(), edge.end()), 2)
        << "the embankment ends at different distances along the path";
}

}  // namespace
}  // namespace rivlo
