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
#include "terrain/splines/spline_path.hpp"

namespace rivlo {
namespace {

namespace fs = std::filesystem;

// Checks splines that come from scene JSON instead of code, from parsing through to the drawn
// field. Two tests load a scene string into a SplinesWorld, require an empty error, fetch
// components by object name and ask them for a tile's field, which is then compared with distances
// worked out by hand. The third runs the rivlo program on a broken scene in a separate process and
// searches its output for the expected messages.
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
    // The object's position moves the square to 100..150 on both axes. The point is a texel
    // centre, 25.5 m from the near edges and 24.5 m from the far ones, and the smaller distance
    // counts, negative because it is inside.
    EXPECT_NEAR(testing::FieldAt(*field, {}, {256, 50, 256}, 125.5f, 125.5f), -24.5f, 1.0f) << "inside, moved by its object";
    // 170.5 lies 20.5 m beyond the edge at x = 150, within the maxSDF of 40.
    EXPECT_NEAR(testing::FieldAt(*field, {}, {256, 50, 256}, 170.5f, 125.5f), 20.5f, 1.0f);
}

TEST(SplineSceneFile, APathReadsItsWidthDataAndSeveralSplinesDrawnTogether) {
    testing::SplinesWorld w;
    const std::string error = w.Load(R"({"objects": [
        {"name": "Road", "components": [
            {"type": "SplineContainer", "fields": {"splines": [{"knots": [
                {"position": [0, 5, 100]}, {"position": [256, 5, 100]}]}]}},
            {"type": "SplinePath", "fields": {"width": 2, "searchQuality": "Low", "heightBlendMode": "Max",
                "splineWidths": [{"widthData": {"indexUnit": "Knot", "points": [
                    {"index": 1, "value": 6}, {"index": 0, "value": 2}]}}]}}]},
        {"name": "Lane", "components": [
            {"type": "SplineContainer", "fields": {"splines": [{"knots": [
                {"position": [100, 5, 0]}, {"position": [100, 5, 256]}]}]}}]},
        {"name": "Crossing", "components": [
            {"type": "SplinePath", "fields": {"multiSpline": [
                {"splineContainer": "Road", "widthBoost": 1},
                {"splineContainer": "Lane", "mode": "Road"}]}}]}]})");
    ASSERT_EQ(error, "");
    SplinePath& road = w.Get<SplinePath>("Road");
    EXPECT_EQ(road.searchQuality, SplinePath::SearchQuality::Low);
    EXPECT_EQ(road.heightBlendMode, SplinePath::CombineMode::Max);
    ASSERT_EQ(road.splineWidths.size(), 1u);
    EXPECT_EQ(road.splineWidths[0].widthData.indexUnit, engine::PathIndexUnit::Knot);
    EXPECT_EQ(road.splineWidths[0].widthData.Count(), 2);
    // The widest data point widens the field's range: 1 + 3 (the clearing) + 6 + 3.
    EXPECT_FLOAT_EQ(road.ComputeMaxSDF(), 4 + 6 + 3);
    engine::TerrainTile& tile = w.Tile({0, 0, 0}, {256, 50, 256}, 257, 256);
    SplineRenderer* r = road.GetSplineRenderer(&tile);
    ASSERT_NE(r, nullptr);
    // The width grows from 2 m at the start to 6 m at the end (given out of order): 4 m half way.
    const auto roadField = [&](float x) { return testing::FieldAt(*r->splineSDF, {}, {256, 50, 256}, x, 110.5f); };
    // The line is 10.5 m away at z = 100, so about 6.5 is expected. Only the width data is taken
    // off here, not the path's own width of 2.
    EXPECT_NEAR(roadField(128.5f), 10.5f - 4, 0.3f);  // within half a field texel
    // At x = 32.5 the width is about 2.5 and the field about 8; at 224.5 they are about 5.5 and 5.
    // Both differ from the middle by about 1.5, so a margin of 1 also proves which end is the wide
    // one.
    EXPECT_GT(roadField(32.5f), roadField(128.5f) + 1);
    EXPECT_LT(roadField(224.5f), roadField(128.5f) - 1);

    // This object has no container of its own and names the other two objects' containers in its
    // list.
    SplinePath& crossing = w.Get<SplinePath>("Crossing");
    ASSERT_EQ(crossing.multiSpline.size(), 2u);
    EXPECT_EQ(crossing.multiSpline[1].mode, SplineRenderer::RenderDesc::Mode::Road);
    SplineRenderer* both = crossing.GetSplineRenderer(&tile);
    ASSERT_NE(both, nullptr);
    // Both splines are in the one field: 1 m of boost on the road, none on the lane.
    EXPECT_NEAR(testing::FieldAt(*both->splineSDF, {}, {256, 50, 256}, 180.5f, 103.5f), 3.5f - 1, 0.3f);
    EXPECT_NEAR(testing::FieldAt(*both->splineSDF, {}, {256, 50, 256}, 103.5f, 200.5f), 3.5f, 0.3f);
    // The point is at the lane's far end, 150 m from the road, so bounds taken from the first
    // spline alone would miss it.
    EXPECT_TRUE(crossing.GetBounds().Contains({100, 0, 250}));
}

TEST(SplineSceneFile, ValidateNamesABadKnotByJsonPath) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    // The process id keeps test processes that run at the same time from writing to one log.
    const fs::path log = fs::path(::testing::TempDir()) / ("rivlo-validate-splines-" + std::to_string(getpid()) + ".txt");
    const std::string command = rivlo_test_support::RivloCommand() + " validate " + RIVLO_SOURCE_DIR +
                                "/tests/terrain/splines/bad_spline_scene.json >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, so the exit code can be read only after a normal exit is
    // confirmed. A shell that cannot start the program also exits with a non-zero code, which is
    // why the messages are checked as well.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    // Stream buffer iterators keep the spaces that the searched messages contain; formatted
    // reading would drop them.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The three messages come from different components of two objects, so validation has to carry
    // on after the first error.
    EXPECT_NE(text.find("bad_spline_scene.json: /objects/0/components/0/fields/splines/0/knots/1/position: needs 3 numbers"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/objects/0/components/1/fields/sdfRes: \"k300\" is not one of k256, k512, k1024, k2048"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/objects/1/components/1/fields/splineWidths/0/widthData/points/1/value: must be a number"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace rivlo
