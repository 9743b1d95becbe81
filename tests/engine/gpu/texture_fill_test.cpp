#include <gtest/gtest.h>

#include "engine/gpu/texture.hpp"

using namespace engine;

// Fill (what clears use) gives every texel of every format the codes one store would give.
TEST(TextureFill, EveryTexelHoldsTheQuantisedColour) {
    const Vector4 colour{0.3f, 0.61f, 1.7f, -0.2f};
    for (TextureFormat f : {TextureFormat::R8, TextureFormat::RG8, TextureFormat::RGBA8, TextureFormat::R16,
                            TextureFormat::R16F, TextureFormat::RGBA16F, TextureFormat::R32F, TextureFormat::RGBA32F}) {
        Texture one({1, 1, f}), t({7, 5, f});
        one.Store(0, 0, colour);
        t.Fill(colour);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) ASSERT_EQ(t.Load(x, y), one.Load(0, 0)) << Describe(t.Desc()) << " " << x << "," << y;
    }
}
