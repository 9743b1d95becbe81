#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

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

// A texture knows it holds only zeros until something writes into it; every way of writing
// ends that, and clearing to zero brings it back (kernels skip reading such masks).
TEST(TextureFill, KnownZeroUntilWritten) {
    const TextureDesc d{4, 4, TextureFormat::RGBA8, true};
    const auto fresh = [&] {
        auto t = std::make_unique<Texture>(d);
        EXPECT_TRUE(t->KnownZero());
        return t;
    };
    const float row[16] = {0, 0, 0, 0, 0.5f};
    const std::vector<std::byte> bytes(fresh()->ByteSize());
    Texture other(d);
    const std::function<void(Texture&)> writes[] = {
        [](Texture& t) { t.Store(1, 1, {0, 0.2f, 0, 0}); },
        [](Texture& t) { t.StoreChannel(0, 0, 3, 1.0f); },
        [&](Texture& t) { t.StoreRow(2, row); },
        [&](Texture& t) { t.StoreSpan(1, 3, 2, row); },
        [](Texture& t) { t.Fill({0, 0, 0.01f, 0}); },
        [&](Texture& t) { ASSERT_TRUE(t.SetBytes(bytes)); },
        [&](Texture& t) { t.CopyRegionFrom(other, 0, 0, 2, 2, 1, 1); },
    };
    for (const auto& write : writes) {
        auto t = fresh();
        write(*t);
        EXPECT_FALSE(t->KnownZero());
        t->GenerateMips();
        EXPECT_FALSE(t->MipLevel(1).KnownZero());
        t->Fill({0, 0, 0, 0});
        EXPECT_TRUE(t->KnownZero());
        write(*t);
        t->ZeroFill();
        EXPECT_TRUE(t->KnownZero());
        // The fill skips only levels still known to be zero: both levels read zero now.
        for (const Texture* level : {static_cast<const Texture*>(t.get()), &t->MipLevel(1)})
            for (std::byte b : level->Bytes()) ASSERT_EQ(b, std::byte{0});
        t->GenerateMips();
        EXPECT_TRUE(t->MipLevel(1).KnownZero());
    }
}
