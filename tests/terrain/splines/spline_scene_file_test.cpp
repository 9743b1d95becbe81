// Spline areas in scene files: an area read with its outline draws its field, and
// `rivlo validate` names a bad knot and a bad resolution by file and JSON path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "splines_world.hpp"
#include "support/rivlo_program.hpp"
#include "terrain/splines/spline_area.hpp"

namespace rivlo {
namespace {

namespace fs = std::filesystem;

TEST(SplineSceneFile, AnAreaReadFromAFileDrawsItsOutline) {
    testing::SplinesWorld w;
    const std::string error = w.Load(R"({"objects": [
        {"name": "Meadow", "position": [100, 0, 100], "components": [
            {"type": "SplineContainer", "fields": {"splines": [{"closed": true, "knots": [
                {"position": [0, 0, 0]}, {"position": [50, 0, 0]}, {"position": [50, 0, 50]}, {"position": [0, 0, 50]}]}]}},
            {"type": "SplineArea", "fields": {"sdfRes": "k256", "maxSDF": 40}}]}]})");
    ASSERT_EQ(error, "");
    SplineArea& area = w.Get<SplineArea>("Meadow");
    EXPECT_EQ(area.sdfRes, SplinePath::SDFRes::k256);
    engine::TerrainTile& tile = w.Tile({0, 0, 0}, {256, 50, 256}, 257, 256);
    engine::RenderTexture* field = area.GetSDF(&tile);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Width(), 256);
    EXPECT_NEAR(testing::FieldAt(*field, {}, {256, 50, 256}, 125.5f, 125.5f), -24.5f, 1.0f) << "inside, moved by its object";
    EXPECT_NEAR(testing::FieldAt(*field, {}, {256, 50, 256}, 170.5f, 125.5f), 20.5f, 1.0f);
}

TEST(SplineSceneFile, ValidateNamesABadKnotByJsonPath) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path log = fs::path(::testing::TempDir()) / ("rivlo-validate-splines-" + std::to_string(getpid()) + ".txt");
    const std::string command = rivlo_test_support::RivloCommand() + " validate " + RIVLO_SOURCE_DIR +
                                "/tests/terrain/splines/bad_spline_scene.json >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("bad_spline_scene.json: /objects/0/components/0/fields/splines/0/knots/1/position: needs 3 numbers"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/objects/0/components/1/fields/sdfRes: \"k300\" is not one of k256, k512, k1024, k2048"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace rivlo
