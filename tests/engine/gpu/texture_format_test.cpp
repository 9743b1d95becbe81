/*
 * Checks how texture formats turn floats into stored codes and back, first through the bare
 * conversion functions and then through Texture. Narrow codes are tried exhaustively for the round
 * trip, and tables cover rounding, clamping and special values. The texture tests build on this: a
 * load must return exactly what quantising the stored value gives, and the raw bytes must hold
 * those codes.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/gpu/half.hpp"
#include "engine/gpu/texture.hpp"
#include "engine/gpu/texture_format.hpp"

using namespace engine;

TEST(Quantisation, EveryUNormCodeRoundTrips) {
    // The counters are int because an 8-bit or 16-bit counter would wrap before reaching the limit
    // and never end the loop.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(EncodeUNorm8(DecodeUNorm8(static_cast<std::uint8_t>(k))), k);
    for (int k = 0; k < 65536; ++k) ASSERT_EQ(EncodeUNorm16(DecodeUNorm16(static_cast<std::uint16_t>(k))), k);
}

TEST(Quantisation, UNormRoundsToNearestAndClamps) {
    struct Case { float v; int u8; int u16; };
    const Case cases[] = {
        {0.0f, 0, 0}, {1.0f, 255, 65535}, {-3.0f, 0, 0}, {7.0f, 255, 65535},
        {0.5f, 128, 32768},                       // 127.5 and 32767.5 round up
        {1.0f / 255.0f * 0.49f, 0, 126},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::infinity(), 255, 65535},
    };
    // For 0.49 / 255 the 8-bit value is 0.49 and rounds to 0. The 16-bit scale is 257 times finer,
    // so it becomes 125.93 and rounds to 126.
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeUNorm8(c.v), c.u8) << c.v;
        EXPECT_EQ(EncodeUNorm16(c.v), c.u16) << c.v;
    }
}

TEST(Quantisation, EveryHalfValueRoundTrips) {
    for (int h = 0; h < 65536; ++h) {
        const auto bits = static_cast<std::uint16_t>(h);
        const float f = HalfToFloat(bits);
        // Many half codes are NaN, so only being NaN is required to survive, not the exact bits.
        // Every other code, including both zeros and the infinities, must come back unchanged.
        if (std::isnan(f)) {
            EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(f))));
            continue;
        }
        ASSERT_EQ(FloatToHalf(f), bits) << h;
    }
}

TEST(Quantisation, HalfRoundsToNearestEvenAndOverflowsToInfinity) {
    // Half values just below the maximum 65504 are 32 apart, so 65520 is the first float to round
    // up, and it becomes infinity; 65519 still rounds down.
    struct Case { float v; std::uint16_t h; };
    const Case cases[] = {
        {1.0f, 0x3c00}, {-2.0f, 0xc000}, {65504.0f, 0x7bff}, {65519.0f, 0x7bff},
        {65520.0f, 0x7c00}, {1e10f, 0x7c00}, {-1e10f, 0xfc00},
        {1.0f + std::ldexp(1.0f, -11), 0x3c00},        // tie: stays on the even mantissa
        {1.0f + 3 * std::ldexp(1.0f, -11), 0x3c02},    // tie: rounds up to the even one
        {std::ldexp(1.0f, -24), 0x0001},               // smallest subnormal
        {std::ldexp(1.0f, -25), 0x0000},               // half of it: tie to even (0)
        {3 * std::ldexp(1.0f, -25), 0x0002},           // 1.5 subnormal steps: tie to 2
        {std::ldexp(1.0f, -14), 0x0400},               // smallest normal
        {std::ldexp(1023.5f, -24), 0x0400},            // subnormal rounding carries into normal
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToHalf(c.v), c.h) << c.v;
    EXPECT_TRUE(std::isnan(QuantizeHalf(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Texture, EveryFormatQuantisesItsStores) {
    const TextureFormat formats[] = {TextureFormat::R8, TextureFormat::RG8, TextureFormat::RGBA8,
                                     TextureFormat::R16, TextureFormat::R16F, TextureFormat::RG16F,
                                     TextureFormat::RGBA16F, TextureFormat::R32F, TextureFormat::RGBA32F};
    // One value lies below 0 and one above 1: UNorm formats clamp them, float formats keep them.
    const Vector4 value{0.3f, -0.2f, 1.7f, 0.123456789f};
    for (TextureFormat f : formats) {
        Texture t({3, 2, f});
        t.Store(2, 1, value);
        const Vector4 got = t.Load(2, 1);
        const int n = ChannelCount(f);
        for (int c = 0; c < 4; ++c) {
            // Channels the format lacks read as 0, except alpha, which reads as 1.
            const float want = c < n ? QuantizeChannel(f, value[c]) : (c == 3 ? 1.0f : 0.0f);
            EXPECT_EQ(got[c], want) << FormatName(f) << " channel " << c;
        }
        // An untouched texel has alpha 0 where alpha is stored, because the storage starts zeroed.
        // Elsewhere the default of 1 applies.
        EXPECT_EQ(t.Load(0, 0), (Vector4{0, 0, 0, n == 4 ? 0.0f : 1.0f})) << FormatName(f);
        // Six texels with no padding between rows.
        EXPECT_EQ(t.ByteSize(), static_cast<std::size_t>(6 * BytesPerTexel(f)));
    }
    // The quantised values themselves, one per encoding.
    EXPECT_EQ(QuantizeChannel(TextureFormat::R8, 0.3f), 77.0f / 255.0f);
    // 0.3 * 65535 is just over 19660.5 as a float, so it rounds up.
    EXPECT_EQ(QuantizeChannel(TextureFormat::R16, 0.3f), DecodeUNorm16(19661));
    // Half values near 0.1 are 1/16384 apart; 1638.4 steps round to 1638.
    EXPECT_EQ(QuantizeChannel(TextureFormat::R16F, 0.1f), 0.0999755859375f);
    EXPECT_EQ(QuantizeChannel(TextureFormat::R32F, 0.1f), 0.1f);
}

TEST(Texture, RawBytesAreRowsFromYZeroInLittleEndian) {
    Texture t({2, 2, TextureFormat::R16});
    // Decoding the code first means the store encodes it back to exactly 0x1234. The texel starts
    // at byte 2, low byte first: 0x34, 0x12.
    t.StoreChannel(1, 0, 0, DecodeUNorm16(0x1234));
    t.StoreChannel(0, 1, 0, 1.0f);
    const auto b = t.Bytes();
    ASSERT_EQ(b.size(), 8u);
    const std::array<std::uint8_t, 8> want{0, 0, 0x34, 0x12, 0xff, 0xff, 0, 0};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(static_cast<std::uint8_t>(b[i]), want[i]) << i;

    Texture u({2, 2, TextureFormat::R16});
    EXPECT_TRUE(u.SetBytes(b));
    EXPECT_EQ(u.LoadChannel(1, 0, 0), DecodeUNorm16(0x1234));
    // The size must match exactly; 7 bytes are one short.
    std::vector<std::byte> wrong(7);
    EXPECT_FALSE(u.SetBytes(wrong));
}
