// Paint masks: the saved bytes and their size, the brushes' reach, resampling, and copies that
// never share texels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/paint_mask.hpp"

namespace rivlo {
namespace {

using Size = PaintMask::Size;

float Red(const PaintMask& m, int x, int y) {
    return m.texture->LoadChannel(x, y, 0);
}

// Texels the brush changed from 1, as (min x, max x) along row y.
std::pair<int, int> ChangedSpan(const PaintMask& m, int y) {
    int lo = -1, hi = -1;
    for (int x = 0; x < m.Width(); ++x)
        if (Red(m, x, y) != 1.0f) {
            if (lo < 0) lo = x;
            hi = x;
        }
    return {lo, hi};
}

TEST(StampPaintMask, SavedBytesRoundTripAndAWrongLengthResetsToFull) {
    PaintMask m;
    m.size = Size::k64;
    m.Unpack();  // nothing saved: a full mask, saved at once
    ASSERT_TRUE(m.texture);
    EXPECT_EQ(m.texture->Width(), 64);
    EXPECT_EQ(m.texture->Format(), engine::TextureFormat::R16);
    EXPECT_EQ(m.DecodeBytes().size(), 64u * 64u * 2u);
    EXPECT_EQ(Red(m, 10, 20), 1.0f);

    // Raw little-endian 16-bit texels, row after row.
    std::vector<std::byte> raw(64 * 64 * 2, std::byte{0});
    raw[(3 * 64 + 5) * 2] = std::byte{0xFF};
    raw[(3 * 64 + 5) * 2 + 1] = std::byte{0x7F};  // 0x7FFF at (5, 3)
    m.EncodeBytes(raw);
    m.Clear();
    EXPECT_FALSE(m.texture);
    EXPECT_TRUE(m.bytes.empty());
    m.EncodeBytes(raw);
    m.Unpack();
    EXPECT_NEAR(Red(m, 5, 3), 0x7FFF / 65535.0f, 1e-7f);
    EXPECT_EQ(Red(m, 6, 3), 0.0f);
    EXPECT_EQ(m.DecodeBytes(), raw);

    // Bytes of another size, or text that is not base64: reset to full and saved again.
    for (const char* bad : {"AAAA", "not base64!", "AA=A"}) {
        PaintMask n;
        n.size = Size::k64;
        n.bytes = bad;
        n.Unpack();
        EXPECT_EQ(Red(n, 0, 0), 1.0f) << bad;
        EXPECT_EQ(n.DecodeBytes().size(), 64u * 64u * 2u) << bad;
    }
}

TEST(StampPaintMask, PaintReachScalesWithTheMaskAndSmoothReachDoesNot) {
    for (Size size : {Size::k512, Size::k1024}) {
        PaintMask m;
        m.size = size;
        m.Fill(1);
        // Brush size 10 is given for 512 texels: radius 10 there, 20 on a 1024 mask.
        m.Paint(0.5f, 0.5f, 10, 1, 1, 0, 1);
        const int w = m.Width(), r = w == 1024 ? 20 : 10;
        const auto [lo, hi] = ChangedSpan(m, w / 2);
        EXPECT_EQ(lo, w / 2 - r + 1) << w;
        EXPECT_EQ(hi, w / 2 + r - 1) << w;
        EXPECT_EQ(Red(m, w / 2, w / 2), 0.0f);  // full strength at the centre
        EXPECT_GT(Red(m, w / 2 + r / 2, w / 2), 0.0f);
        // The stroke is saved.
        PaintMask reloaded;
        reloaded.size = size;
        reloaded.bytes = m.bytes;
        reloaded.Unpack();
        EXPECT_EQ(Red(reloaded, w / 2, w / 2), 0.0f);
    }
    for (Size size : {Size::k128, Size::k1024}) {
        // A one-texel line smoothed with a 10-texel brush spreads within 10 + 3 texels only.
        PaintMask m;
        m.size = size;
        m.Fill(1);
        const int w = m.Width(), c = w / 2;
        for (int x = 0; x < w; ++x) m.texture->StoreChannel(x, c, 0, 0.0f);
        m.Smooth(0.5f, 0.5f, 10, 1, 1, 0, 1);
        EXPECT_GT(Red(m, c, c), 0.0f);       // the line is lifted where the brush is
        EXPECT_EQ(Red(m, c - 14, c), 0.0f);  // and untouched beyond its reach
        EXPECT_EQ(Red(m, c, c + 4), 1.0f);   // the window only looks 3 rows back
        EXPECT_LT(Red(m, c, c + 3), 1.0f);
    }
}

TEST(StampPaintMask, ResizeResamplesAndCopiesNeverShareTexels) {
    engine::GpuDevice gpu(1);
    PaintMask m;
    m.size = Size::k64;
    m.Fill(0.25f);
    m.Resize(gpu, Size::k128);
    EXPECT_EQ(m.size, Size::k128);
    ASSERT_TRUE(m.texture);
    EXPECT_EQ(m.texture->Width(), 128);
    EXPECT_NEAR(Red(m, 100, 7), 0.25f, 1e-4f);
    EXPECT_EQ(m.DecodeBytes().size(), 128u * 128u * 2u);
    EXPECT_EQ(gpu.Pool().InUseCount(), 0);

    PaintMask unbuilt;  // no texture yet: only the size changes
    unbuilt.Resize(gpu, Size::k512);
    EXPECT_EQ(unbuilt.size, Size::k512);
    EXPECT_FALSE(unbuilt.texture);

    PaintMask copy = m;
    EXPECT_FALSE(copy.texture);
    copy.Paint(0.5f, 0.5f, 40, 1, 1, 1, 1);
    EXPECT_NEAR(Red(m, 64, 64), 0.25f, 1e-4f);  // the original is untouched
    EXPECT_NE(copy.bytes, m.bytes);
}

}  // namespace
}  // namespace rivlo
