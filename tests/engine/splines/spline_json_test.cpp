/*
 * Feeds JSON text to the spline reader and compares the knots, closed flags and error strings it
 * returns, then sends splines out through the writer and back in. Reading reports through one
 * result that holds ok, error and the splines, and text and file input both fill it. The name
 * passed with the text, or the path of the file, becomes the front of an error message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/splines/spline_json.hpp"
#include "spline_test_util.hpp"

using namespace engine;
using namespace splinetest;

TEST(SplineJson, ReadsKnotsWithDefaultsAndEulerRotations) {
    SplineReadResult r = ReadSplines(R"({
        "splines": [
          { "closed": true,
            "knots": [ { "position": [1, 2, 3], "tangentOut": [0, 0, 2] },
                       { "position": [5, 2, 3], "rotation": [0, 90, 0], "tangentIn": [0, 0, -1] },
                       { "position": [5, 2, 8], "rotation": [0, 0, 0, 2] } ] },
          { "unknownField": 1 }
        ] })", "road.json");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.splines.size(), 2u);
    const Spline& s = r.splines[0];
    EXPECT_TRUE(s.Closed());
    ASSERT_EQ(s.Count(), 3);
    EXPECT_EQ(s[0].position, (Vector3{1, 2, 3}));
    EXPECT_EQ(s[0].rotation, Quaternion::Identity());
    EXPECT_EQ(s[0].tangentIn, Vector3{});
    // The local tangentIn (0, 0, -1) becomes (-1, 0, 0), so the handle sits at (5 - 1, 2, 3).
    EXPECT_NEAR(Distance(s[1].InHandle(), {4, 2, 3}), 0.0f, 1e-5f);  // Euler yaw 90 turns -z into -x
    EXPECT_EQ(s[2].rotation, Quaternion::Identity());                 // normalised
    EXPECT_EQ(r.splines[1].Count(), 0);
    EXPECT_FALSE(r.splines[1].Closed());
}

TEST(SplineJson, WrittenSplinesReadBackUnchanged) {
    std::vector<Spline> splines{StraightUneven(), Arc(3, 90)};
    // One open and one closed spline go through, so a flag that is lost or stuck at either value
    // shows up.
    splines[1].SetClosed(true);
    SplineReadResult r = ReadSplines(WriteSplines(splines));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.splines.size(), 2u);
    for (size_t i = 0; i < splines.size(); ++i) {
        EXPECT_EQ(r.splines[i].Closed(), splines[i].Closed());
        // The comparison is exact, so the text must carry enough digits to restore each float,
        // even the sines and cosines of the arc.
        EXPECT_EQ(r.splines[i].Knots(), splines[i].Knots());
    }
    EXPECT_TRUE(ReadSplines("{}").ok);  // no splines is a valid description

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "rivlo_spline_json_test.json";
    {
        // The inner scope ends the stream's life, which flushes and closes the file before it is
        // read.
        std::ofstream out(file);
        out << WriteSplines(splines);
    }
    SplineReadResult fromFile = ReadSplinesFile(file.string());
    // Removed ahead of the assertion, because a failing ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(fromFile.ok) << fromFile.error;
    EXPECT_EQ(fromFile.splines[1].Knots(), splines[1].Knots());
}

TEST(SplineJson, BadInputNamesTheSourceAndThePath) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{ \"splines\": [ ", "road.json: not valid JSON ("},
        {"[1, 2]", "road.json: (root): expected an object"},
        {R"({"splines": {}})", "road.json: splines: expected an array"},
        {R"({"splines": [3]})", "road.json: splines[0]: expected an object"},
        {R"({"splines": [{"closed": 1}]})", "road.json: splines[0].closed: expected true or false"},
        {R"({"splines": [{"knots": {}}]})", "road.json: splines[0].knots: expected an array"},
        {R"({"splines": [{}, {"knots": [{}, {"position": [1, 2]}]}]})",
         "road.json: splines[1].knots[1].position: expected 3 numbers"},
        {R"({"splines": [{"knots": [{"tangentIn": [1, "2", 3]}]}]})",
         "road.json: splines[0].knots[0].tangentIn: expected 3 numbers"},
        {R"({"splines": [{"knots": [{"rotation": [0, 0, 0, 0]}]}]})",
         "road.json: splines[0].knots[0].rotation: rotation must not be a zero quaternion"},
        {R"({"splines": [{"knots": [{"rotation": [1, 2]}]}]})",
         "road.json: splines[0].knots[0].rotation: expected a quaternion [x, y, z, w] or 3 Euler angles"},
        {R"({"splines": [{"knots": [{"position": [1e39, 0, 0]}]}]})",
         "road.json: splines[0].knots[0].position: number out of range"},
    };
    for (const Case& c : cases) {
        SplineReadResult r = ReadSplines(c.text, "road.json");
        EXPECT_FALSE(r.ok) << c.text;
        // A fault discards everything, even an empty but valid splines[0] that came before the bad
        // entry.
        EXPECT_TRUE(r.splines.empty()) << c.text;
        // Searching backwards from position 0 can only match at the start, so 0 means the error
        // begins with the expected text.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.text << "\n  got: " << r.error;
    }
    SplineReadResult missing = ReadSplinesFile("/nonexistent/dir/road.json");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "/nonexistent/dir/road.json: cannot open file");
}
