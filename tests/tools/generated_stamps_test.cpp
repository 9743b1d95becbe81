// The committed height-stamp images: 16-bit greyscale, zero all round their edge so they blend
// into the ground, with the shape each name promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/terrain/terrain_height_source.hpp"

namespace {

constexpr int kSize = 256;

struct Stamp {
    std::vector<std::uint16_t> codes;
    // Row-major lookup, i along a row and j down the rows: At(3, 2) reads index 2 * 256 + 3 = 515.
    // Both must lie in 0 to 255.
    int At(int i, int j) const { return codes[static_cast<std::size_t>(j * kSize + i)]; }
};

// ASSERT_ macros need a void function, so a failed load is only recorded here and the caller still
// gets the codes.
Stamp Load(const std::string& name) {
    const engine::HeightCodes h = engine::HeightCodesFromFile(std::string(RIVLO_SOURCE_DIR) + "/assets/stamps/" + name + ".png", kSize);
    EXPECT_TRUE(h) << h.error;
    return {h.codes};
}

}  // namespace

TEST(GeneratedStamps, EveryImageIsSixteenBitAndZeroAtItsEdge) {
    for (const char* name : {"round_hill", "ridge", "crater", "mesa"}) {
        SCOPED_TRACE(name);
        const Stamp s = Load(name);
        // Stops this test before At can index past a short or empty vector.
        ASSERT_EQ(s.codes.size(), static_cast<std::size_t>(kSize * kSize));
        int edge = 0, peak = 0;
        for (int k = 0; k < kSize; ++k)
            edge = std::max({edge, s.At(k, 0), s.At(k, kSize - 1), s.At(0, k), s.At(kSize - 1, k)});
        for (std::uint16_t c : s.codes) peak = std::max(peak, static_cast<int>(c));
        EXPECT_EQ(edge, 0);
        EXPECT_GT(peak, 20000) << "uses the range";
    }
}

TEST(GeneratedStamps, ShapesMatchTheirNames) {
    const int c = kSize / 2;
    const Stamp hill = Load("round_hill");
    // r runs from 0 to 112, so the last pair compares columns 240 and 248; the strict test rejects
    // any plateau between samples.
    for (int r = 0; r + 8 < c; r += 8) EXPECT_GT(hill.At(c + r, c), hill.At(c + r + 8, c)) << "falls away from the top";
    EXPECT_EQ(hill.At(c + 40, c), hill.At(c, c + 40)) << "round";

    const Stamp ridge = Load("ridge");
    // The + 1 matters when the narrow side is 0: the long side must then be at least 2.
    EXPECT_GT(ridge.At(c + 60, c), 10 * ridge.At(c, c + 60) + 1) << "long along x, narrow along z";

    const Stamp crater = Load("crater");
    // 0.6 * 128 = 76.8 truncates to 76, so the rim is sampled at column 204.
    const int rim = crater.At(c + static_cast<int>(0.6 * c), c);
    EXPECT_GT(rim, 2 * crater.At(c, c)) << "a rim above its floor";
    EXPECT_GT(crater.At(c, c), 0) << "the floor stays above the surroundings";

    const Stamp mesa = Load("mesa");
    EXPECT_EQ(mesa.At(c, c), mesa.At(c + 50, c + 30)) << "flat top";
    // Also fails an all-zero image, which the flat-top check alone would pass.
    EXPECT_LT(mesa.At(c + 110, c), mesa.At(c, c) / 10) << "steep sides";
}
