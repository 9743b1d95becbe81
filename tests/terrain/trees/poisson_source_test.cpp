// Candidate patterns as scene files name them: generated ones of a valid size, PNG files under
// the asset root, and a clear error naming the stamp for anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/gl/frame_image.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"
#include "terrain/trees/poisson_source.hpp"

namespace rivlo {
namespace {

TEST(PoissonSource, GeneratedAndFilePatternsLoadAndBadSourcesAreNamed) {
    engine::World world(engine::testing::IsolatedWorldSettings("poisson-source"));
    std::string error;
    auto generated = LoadPoissonPattern(world, "generated:64", 1u, "Woods", error);
    ASSERT_NE(generated, nullptr) << error;
    EXPECT_EQ(generated->Width(), 64);

    engine::FrameImage picture{2, 2, std::vector<std::uint8_t>(16, 128)};
    std::string written;
    ASSERT_TRUE(engine::WritePng(picture, world.assets().Resolve("disc.png"), written)) << written;
    auto file = LoadPoissonPattern(world, "disc.png", 1u, "Woods", error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(file->Width(), 2);

    struct Case {
        const char* source;
        const char* says;
    };
    for (Case c : {Case{"generated:0", "needs a size of 1 to 1024"}, Case{"generated:2048", "needs a size"},
                   Case{"generated:12x", "needs a size"}, Case{"none.png", "none.png"},
                   Case{"../outside.png", "outside.png"}}) {
        error.clear();
        EXPECT_EQ(LoadPoissonPattern(world, c.source, 1u, "Woods", error), nullptr) << c.source;
        EXPECT_NE(error.find("Woods: poissonDiskImage"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace rivlo
