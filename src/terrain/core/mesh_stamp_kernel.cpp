/*
 * Evaluates the mesh stamp on the CPU, one output row at a time. A row first loads the source
 * heights, then turns each texel's stamp coordinate into a coverage and a target height read from
 * the depth image, and last blends source and target by coverage times falloff. The scratch rows
 * carry these values between the loops.
 */
#include "terrain/core/mesh_stamp_kernel.hpp"

#include <algorithm>
#include <cmath>

#include "terrain/core/height_pass_rows.hpp"
#include "terrain/core/kernel_scratch.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kTransform = PropertyToId("_Transform");
constexpr PropertyId kRealSize = PropertyToId("_RealSize");
constexpr PropertyId kStampTex = PropertyToId("_StampTex");
constexpr PropertyId kBlurSize = PropertyToId("_BlurSize");
constexpr PropertyId kNoiseUV = PropertyToId("_NoiseUV");
constexpr PropertyId kYBounds = PropertyToId("_YBounds");
constexpr PropertyId kHeightScaleClamp = PropertyToId("_HeightScaleClamp");
constexpr PropertyId kConnectHeight = PropertyToId("_ConnectHeight");
constexpr PropertyId kTileWorldY = PropertyToId("_TileWorldY");

// Scratch slots: buffers in use at the same time need different numbers.
enum Row { kHeights, kStampX, kStampY, kCoverage, kTarget, kFalloff };

// Coverage and mean surface of the depth image over the box of `radius` texels about p.
void ReadDepth(const Texture& depth, Vector2 p, int radius, float& coverage, float& mean) {
    const int w = depth.Width(), h = depth.Height();
    // floor, not a plain cast: at width 256, p.x = −0.001 must give column −1, outside the image,
    // where a cast would give 0.
    const int ci = static_cast<int>(std::floor(p.x * static_cast<float>(w)));
    const int cj = static_cast<int>(std::floor(p.y * static_cast<float>(h)));
    int seen = 0, total = 0;
    float sum = 0.0f;
    for (int j = cj - radius; j <= cj + radius; ++j)
        for (int i = ci - radius; i <= ci + radius; ++i) {
            // Texels outside the image count towards the total but not as seen, so coverage fades
            // at the border. The mean takes seen texels alone: with radius 1 and three of nine
            // texels holding 0.4, coverage is 1/3 and the mean 0.4.
            ++total;
            if (i < 0 || j < 0 || i >= w || j >= h) continue;
            const float d = depth.LoadChannel(i, j, 0);
            if (d <= 0.0f) continue;
            ++seen;
            sum += d;
        }
    coverage = static_cast<float>(seen) / static_cast<float>(total);
    mean = seen ? sum / static_cast<float>(seen) : 0.0f;
}

void MeshStampRow(const PassContext& c, const PassRow& row) {
    const int w = row.width;
    const auto n = static_cast<std::size_t>(w);
    float* out = row.out[0];
    const int channels = row.channels[0];
    float* h = ScratchRow(kHeights, n);
    LoadSourceHeights(c, row, h);
    const Texture* depth = c.Tex(kStampTex);
    if (!depth) {
        for (int x = 0; x < w; ++x) out[x * channels] = h[x];
        return;
    }
    const HeightRow geometry = HeightRowOf(row);
    const UvRow stamp = StampRow(c.Matrix(kTransform), geometry.uv);
    const float realHeight = std::max(c.Vector(kRealSize).y, 1e-6f);
    const Vector4 yb = c.Vector(kYBounds), scaleClamp = c.Vector(kHeightScaleClamp);
    const float tileY = c.Float(kTileWorldY);
    // The cast drops the fraction, as BoundsOf does for its padding. A texel costs (2 · radius +
    // 1)² reads, 81 for radius 4.
    const int radius = std::max(0, static_cast<int>(c.Float(kBlurSize)));
    const bool subtract = c.IsKeywordEnabled("_SUBTRACT"), connect = c.IsKeywordEnabled("_CONNECT");
    const float connectHeight = c.Float(kConnectHeight);
    float* px = ScratchRow(kStampX, n);
    float* py = ScratchRow(kStampY, n);
    float* cov = ScratchRow(kCoverage, n);
    float* r = ScratchRow(kTarget, n);
    for (int x = 0; x < w; ++x) {
        const Vector2 p = stamp.At(x);
        px[x] = p.x;
        py[x] = p.y;
        float mean = 0.0f;
        ReadDepth(*depth, p, radius, cov[x], mean);
        // std::clamp needs the lower limit not to exceed the upper. The limits apply to the 0 to 1
        // range, not to metres: mean 0.5, scale 1, range (−0.5, 2.5, 3), offset 1, tile y 0 and
        // height 100 give (−0.5 + 1.5 + 1) / 100 = 0.02.
        const float v = std::clamp(mean * scaleClamp.x, scaleClamp.y, scaleClamp.z);
        const float t = (yb.x + v * yb.z + yb.w - tileY) / realHeight;
        if (subtract) r[x] = std::min(h[x], t);
        else if (connect) r[x] = h[x] + (t - h[x]) * connectHeight;
        else r[x] = std::max(h[x], t);  // Add, and Fillaround over the blurred footprint
    }
    const FalloffParams falloff = ReadFalloff(c);
    float* f = ScratchRow(kFalloff, n);
    if (FalloffIsOne(falloff)) std::fill(f, f + w, 1.0f);
    else FalloffRow(falloff, c.Vector(kNoiseUV), geometry, px, py, w, f);
    // Zero coverage cancels the target computed from an empty mean. For h = 0.2, r = 0.6, coverage
    // 0.5 and falloff 0.5 the result is 0.3.
    for (int x = 0; x < w; ++x) out[x * channels] = h[x] + (r[x] - h[x]) * (cov[x] * f[x]);
}

}  // namespace

// The name is the one MeshStamp::Initialize creates its material with.
bool RegisterMeshStampKernel(ShaderLibrary& library) {
    return library.Register(kMeshStampShader, {{"MeshStamp", MeshStampRow}});
}

}  // namespace rivlo
