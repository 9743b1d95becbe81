// Row reads agree with the per-texel sampler bit for bit, in every encoding and wrap mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"

using namespace engine;

TEST(RowSampler, BilinearRowsEqualPerTexelSamplesForAffineAndAxisAlignedSteps) {
    const Matrix4x4 rotated = Matrix4x4::Translate({0.5f, 0.5f, 0}) *
                              Matrix4x4::Rotate(Quaternion::Euler(0, 0, 33)) * Matrix4x4::Scale({1.7f, 1.3f, 1}) *
                              Matrix4x4::Translate({-0.55f, -0.4f, 0});
    const Matrix4x4 aligned = Matrix4x4::Scale({2.2f, 0.8f, 1}) * Matrix4x4::Translate({-0.3f, -0.1f, 0});
    for (TextureFormat f : {TextureFormat::R8, TextureFormat::RGBA8, TextureFormat::R16, TextureFormat::RG16F, TextureFormat::R32F}) {
        Texture t({37, 29, f});
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x)
                t.Store(x, y, Vector4{std::fmod(0.137f * static_cast<float>(x * y + 3), 1.0f), 0.01f * static_cast<float>(x), 0.5f, 1});
        for (WrapMode wrap : {WrapMode::Clamp, WrapMode::Repeat})
            for (const Matrix4x4* m : {&rotated, &aligned})
                for (int y : {0, 7, 40}) {
                    const UvRow uv = AffineUvRow(*m, y, 50, 41);
                    std::vector<float> row(50);
                    SampleBilinearRow(t, 0, uv, 50, wrap, row.data());
                    for (int x = 0; x < 50; ++x)
                        ASSERT_EQ(row[static_cast<std::size_t>(x)], SampleBilinearChannel(t, uv.At(x), 0, wrap))
                            << FormatName(f) << " x " << x << " y " << y;
                }
        std::vector<float> loaded(37);
        LoadRow(t, 11, 1, loaded.data());
        for (int x = 0; x < 37; ++x) EXPECT_EQ(loaded[static_cast<std::size_t>(x)], t.LoadChannel(x, 11, 1));
    }
}

TEST(RowSampler, TheTargetRowStepsThroughTexelCentres) {
    const UvRow uv = TargetUvRow(3, 8, 4);
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(uv.At(x).x, (static_cast<float>(x) + 0.5f) / 8.0f, 1e-7f);
    EXPECT_EQ(uv.At(5).y, 3.5f / 4.0f);
}
