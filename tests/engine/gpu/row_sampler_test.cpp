// Row reads agree with the per-texel sampler bit for bit, in every encoding and wrap mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"

using namespace engine;

TEST(RowSampler, BilinearRowsEqualPerTexelSamplesForAffineAndAxisAlignedSteps) {
    // Read from right to left: the point (0.55, 0.4) moves to the origin, is scaled and turned by
    // 33 degrees, and ends at (0.5, 0.5). Both u and v change along a row, and the scale above 1
    // pushes some samples outside the texture.
    const Matrix4x4 rotated = Matrix4x4::Translate({0.5f, 0.5f, 0}) *
                              Matrix4x4::Rotate(Quaternion::Euler(0, 0, 33)) * Matrix4x4::Scale({1.7f, 1.3f, 1}) *
                              Matrix4x4::Translate({-0.55f, -0.4f, 0});
    // Without a rotation v is constant along a row. Across the target u runs from about -0.66 to
    // 1.54, so both edges are crossed and the wrap mode matters.
    const Matrix4x4 aligned = Matrix4x4::Scale({2.2f, 0.8f, 1}) * Matrix4x4::Translate({-0.3f, -0.1f, 0});
    for (TextureFormat f : {TextureFormat::R8, TextureFormat::RGBA8, TextureFormat::R16, TextureFormat::RG16F, TextureFormat::R32F}) {
        // Neither side is a power of two, and the target of 50 x 41 differs from it, so samples
        // fall at uneven fractions of a texel.
        Texture t({37, 29, f});
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x)
                t.Store(x, y, Vector4{std::fmod(0.137f * static_cast<float>(x * y + 3), 1.0f), 0.01f * static_cast<float>(x), 0.5f, 1});
        for (WrapMode wrap : {WrapMode::Clamp, WrapMode::Repeat})
            for (const Matrix4x4* m : {&rotated, &aligned})
                for (int y : {0, 7, 40}) {
                    // Rows 0 and 40 are the first and last of the 41 target rows.
                    const UvRow uv = AffineUvRow(*m, y, 50, 41);
                    std::vector<float> row(50);
                    // Channel 0 is compared with the per-texel sampler here. This row function
                    // then serves as the reference for the multi-channel one below.
                    SampleBilinearRow(t, 0, uv, 50, wrap, row.data());
                    for (int x = 0; x < 50; ++x)
                        ASSERT_EQ(row[static_cast<std::size_t>(x)], SampleBilinearChannel(t, uv.At(x), 0, wrap))
                            << FormatName(f) << " x " << x << " y " << y;
                    // Several channels at once read what each channel's row reads.
                    std::vector<float> channels[4] = {std::vector<float>(50), std::vector<float>(50), std::vector<float>(50),
                                                      std::vector<float>(50)};
                    // Outputs are numbered from 0 whatever the first channel is: outs[k] receives
                    // channel first + k. The vectors must not be resized while these pointers are
                    // in use.
                    float* outs[4] = {channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
                    // From channel 0 the counts run 1 to 4, from channel 1 they run 1 to 3.
                    // Formats with fewer channels are asked for missing ones too.
                    for (int first : {0, 1})
                        for (int n = 1; n + first <= 4; ++n) {
                            SampleBilinearRowChannels(t, first, n, uv, 50, wrap, outs);
                            for (int k = 0; k < n; ++k) {
                                SampleBilinearRow(t, first + k, uv, 50, wrap, row.data());
                                ASSERT_EQ(channels[k], row) << FormatName(f) << " channel " << first + k << " of " << n;
                            }
                        }
                }
        std::vector<float> loaded(37);
        // Reads channel 1 of row 11. R8, R16 and R32F have no such channel, so there the row must
        // hold the same default as LoadChannel.
        LoadRow(t, 11, 1, loaded.data());
        for (int x = 0; x < 37; ++x) EXPECT_EQ(loaded[static_cast<std::size_t>(x)], t.LoadChannel(x, 11, 1));
        std::vector<Vector4> texels(37);
        LoadTexelRow(t, 11, texels.data());
        for (int x = 0; x < 37; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(texels[static_cast<std::size_t>(x)][c], t.Load(x, 11)[c]) << FormatName(f) << " channel " << c;
    }
}

// Taps that follow no row (a swirl, out-of-range and non-finite points) read what the per-texel
// sampler reads, in blocks longer and shorter than one.
TEST(RowSampler, BilinearPointsEqualPerTexelSamples) {
    std::vector<float> u, v;
    for (int i = 0; i < 150; ++i) {
        // The radius grows to 0.894 around the centre, so the later points of the swirl leave the
        // 0..1 square.
        const float a = 0.21f * static_cast<float>(i), r = 0.006f * static_cast<float>(i);
        u.push_back(0.5f + r * std::cos(a));
        v.push_back(0.5f + r * std::sin(a));
    }
    // These pair with the v values on the next line. At 2e9 the texel position is about 4.6e10 for
    // a width of 23, too large for a 32-bit int, so wrapping has to cope before or without such a
    // conversion.
    u.insert(u.end(), {-3.0f, 2.5f, 1.0f, 0.0f, INFINITY, NAN, 2e9f});
    v.insert(v.end(), {0.5f, -1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.3f});
    const int n = static_cast<int>(u.size());
    for (TextureFormat f : {TextureFormat::R8, TextureFormat::RGBA8, TextureFormat::R16, TextureFormat::RG16F, TextureFormat::R32F}) {
        Texture t({23, 31, f});
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 23; ++x) t.Store(x, y, Vector4{std::fmod(0.173f * static_cast<float>(x * y + 5), 1.0f), 0.02f * static_cast<float>(y), 0.5f, 1});
        for (WrapMode wrap : {WrapMode::Clamp, WrapMode::Repeat})
            for (int count : {n, 3}) {
                // Sized for all 157 points even when only 3 are sampled; the loop below checks
                // just the first count entries.
                std::vector<float> out(static_cast<std::size_t>(n));
                SampleBilinearPoints(t, 1, u.data(), v.data(), count, wrap, out.data());
                for (int i = 0; i < count; ++i) {
                    const float expected = SampleBilinearChannel(t, {u[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(i)]}, 1, wrap);
                    // NaN is unequal to itself, so an exact comparison would fail even when both
                    // samplers agree.
                    if (std::isnan(expected)) ASSERT_TRUE(std::isnan(out[static_cast<std::size_t>(i)])) << i;
                    else ASSERT_EQ(out[static_cast<std::size_t>(i)], expected) << FormatName(f) << " at " << i;
                }
            }
    }
}

TEST(RowSampler, TheTargetRowStepsThroughTexelCentres) {
    // Row 3 of a target 8 wide and 4 high.
    const UvRow uv = TargetUvRow(3, 8, 4);
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(uv.At(x).x, (static_cast<float>(x) + 0.5f) / 8.0f, 1e-7f);
    // v is the same for the whole row, 3.5 / 4 = 0.875, and is compared exactly, while u is
    // allowed a small rounding error.
    EXPECT_EQ(uv.At(5).y, 3.5f / 4.0f);
}
