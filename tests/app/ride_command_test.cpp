// `rivlo ride` as a tool uses it: a recording replays from its own header, a scene ridden
// from its file restarts, and a ride that logged errors says so in its exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/ride_recorder.hpp"
#include "engine/input/input_script.hpp"
#include "headless_ride.hpp"
#include "ride_plan.hpp"
#include "support/test_world.hpp"

namespace rivlo::app {
namespace {

const std::filesystem::path kAssets = RIVLO_SOURCE_DIR "/assets";

// Binary mode leaves line endings alone, so traces compare byte for byte. A file that cannot be
// opened reads as an empty string.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces a file of the same name from before. The stream is a temporary, so the text is flushed
// and closed before the path is returned to a caller that hands it to a ride.
std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path file = engine::testing::TestFolder() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// The shared starting point of most tests here; the caller still has to name a scene, or an input
// script that names one.
RideOptions Quiet() {
    RideOptions o;
    o.assets = kAssets;
    o.quiet = true;
    return o;
}

TEST(RideCommand, ARecordingReplaysFromItsHeaderAlone) {
    // What the window writes: the ride scene by its build-list name, 50 fps, 2 s.
    engine::RideRecorder recorder(50, "ride");
    recorder.Key(0.1, engine::KeyCode::W, true);
    recorder.Pointer(0.6, true, "Canvas/Right");
    recorder.Pointer(1.2, false, "Canvas/Right");
    // The last event is at 1.2 s, so the length has to be stored for the replay to run the full 2
    // s.
    recorder.SetLength(2.0);
    const std::filesystem::path recording = engine::testing::TestFolder() / "ride.txt";
    std::filesystem::create_directories(recording.parent_path());
    std::string error;
    ASSERT_TRUE(recorder.Save(recording, error)) << error;

    // Scene, rate and length are left unset on purpose, so they can come only from the recording.
    RideOptions replay = Quiet();
    replay.input = recording;
    replay.trace = engine::testing::TestFolder() / "replay.csv";
    ASSERT_EQ(RunHeadlessRide(replay), 0);

    // Copying keeps the same recording as input. The Given flags are set by hand because no
    // command line is parsed here.
    RideOptions spelledOut = replay;
    spelledOut.scene = kAssets / "scenes" / "ride.json";
    spelledOut.fps = 50;
    spelledOut.fpsGiven = true;
    spelledOut.seconds = 2;
    spelledOut.secondsGiven = true;
    // A file of its own, or the second ride would overwrite the trace it is compared with.
    spelledOut.trace = engine::testing::TestFolder() / "spelled-out.csv";
    ASSERT_EQ(RunHeadlessRide(spelledOut), 0);

    const std::string trace = Read(replay.trace);
    EXPECT_EQ(trace, Read(spelledOut.trace)) << "the header stands for --scene, --fps and --seconds";
    std::size_t rows = 0;
    // Each comparison adds 0 or 1, so this counts line ends: one for the header and 2 * 50 = 100
    // for the frames.
    for (char c : trace) rows += c == '\n';
    EXPECT_EQ(rows, 1u + 100u) << "a header line and 2 s at 50 fps, not 30 s at 60";
    // Frames count from 0 and a row carries the time at the end of its frame, so frame 99 shows
    // (99 + 1) / 50 = 2.
    EXPECT_NE(trace.find("\n99,2,"), std::string::npos) << "the last row ends the recording";
}

TEST(RideCommand, WithoutASceneTheScriptMustNameOne) {
    RideOptions o = Quiet();
    // The script has events but no scene line, and the options name none either, so the ride is
    // turned down with exit code 2.
    o.input = Write("plain.txt", "0 key down W\n");
    EXPECT_EQ(RunHeadlessRide(o), 2);
    o.input = Write("named.txt", "scene scenes/ride.json\nlength 0.5\n0 key down W\n");
    EXPECT_EQ(RunHeadlessRide(o), 0) << "a scene file relative to the asset root";
}

TEST(RideCommand, ASceneRiddenFromItsFileRestarts) {
    RideOptions o = Quiet();
    o.scene = kAssets / "scenes" / "ride.json";
    // Both restart buttons are clicked, and the ride runs half a second past the second click so
    // that an error after the restart would still count.
    o.input = Write("restart.txt", "0.5 click Canvas/Restart\n1.0 click Canvas/RestartAds\n");
    o.seconds = 1.5;
    EXPECT_EQ(RunHeadlessRide(o), 0) << "no \"not added to the build list\" error";
}

TEST(RideCommand, ARideThatLoggedErrorsExitsNonZeroUnlessAllowed) {
    RideOptions o = Quiet();
    // The negative heightmapResolution is there to make the ride log an error. It does not stop
    // the ride, as the same scene returns 0 once errors are allowed.
    o.scene = Write("bad_tile.json", R"({"objects": [{"name": "Tile", "components": [{"type": "TerrainTile",
        "fields": {"terrainData": {"size": [64, 10, 64], "heightmapResolution": -5}}}]}]})");
    o.seconds = 0.1;
    EXPECT_EQ(RunHeadlessRide(o), kRideLoggedErrors);
    o.allowErrors = true;
    EXPECT_EQ(RunHeadlessRide(o), 0);
}

TEST(RideCommand, TheSummaryCountsInWordsThatFit) {
    // Built without Quiet(), since this test reads the summary the ride prints.
    RideOptions o;
    o.assets = kAssets;
    o.scene = kAssets / "scenes" / "ride.json";
    o.input = kAssets / "inputs" / "demo.txt";
    o.seconds = 10;  // the ramp, before the crash and the second bike
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(RunHeadlessRide(o), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    // Looks for the singular forms: "1 jump" here and "1 bike" below, not a count followed by a
    // plural.
    EXPECT_NE(out.find(" in 1 jump (longest"), std::string::npos) << out;
    EXPECT_NE(out.find("bike changes 0 (1 bike ridden)"), std::string::npos) << out;
}

// The demo's crash in the grove, a reset, and the same bike ridden again: the traced speed
// leaves the speed of the crash and follows the bike.
TEST(RideCommand, TheTracedSpeedFollowsTheBikeAfterAReset) {
    RideOptions o = Quiet();
    o.scene = kAssets / "scenes" / "ride.json";
    // W is held from 0.5 s to 12 s with two quarter-second steers, D then A, on the way to the
    // crash. The reset comes at 12.5 s, and W goes down again only at 13 s, which leaves a gap in
    // which the bike should stand still.
    o.input = Write("reset.txt", "0.5 key down W\n5.4 key down D\n5.65 key up D\n7.7 key down A\n7.95 key up A\n"
                                 "12 key up W\n12.5 click Canvas/Reset\n13 key down W\n");
    o.seconds = 15;
    o.trace = engine::testing::TestFolder() / "reset.csv";
    // The order here sets the column order: after frame and time come speed and then active, as
    // the parsing below expects.
    o.fields = "SpawnPoint/Sport:RivloBikeController.speed,SpawnPoint/Sport:SceneObject.active";
    ASSERT_EQ(RunHeadlessRide(o), 0);
    std::istringstream rows(Read(o.trace));
    std::string row;
    // Drops the header line, so that an index into the vectors is a frame number.
    std::getline(rows, row);
    std::vector<double> speed;
    std::vector<int> active;
    while (std::getline(rows, row)) {
        std::istringstream cells(row);
        std::string frame, time, v, a;
        std::getline(cells, frame, ',');
        std::getline(cells, time, ',');
        std::getline(cells, v, ',');
        std::getline(cells, a, ',');
        speed.push_back(std::stod(v));
        active.push_back(std::stoi(a));
    }
    // 15 s at 60 fps. It is an ASSERT because the fixed indices below would otherwise read past
    // the end.
    ASSERT_EQ(speed.size(), 900u);
    // Frame 660 is 11 s in, after the crash and before the reset. Frame 752 is two frames past the
    // click at 12.5 s (frame 750) and well before W goes down at 13 s (frame 780).
    const std::size_t crashed = 11 * 60, reset = 12 * 60 + 32;
    EXPECT_EQ(active[crashed], 0) << "the bike is put away while the ragdoll flies";
    EXPECT_EQ(active[reset], 1);
    EXPECT_LT(speed[reset], 1.0) << "at rest where it was reset, not at " << speed[crashed];
    EXPECT_GT(speed.back(), 5.0) << "and riding again";
}

// Bad lengths and rates are told in words, before anything is loaded.
TEST(RideCommand, OptionErrorsSayWhatIsAllowed) {
    // Each row breaks one limit and leaves the other option valid, so the message can be tied to
    // its cause. For example, 0.001 s at 60 fps is 0.06 of a frame.
    struct Case {
        double seconds;
        int fps;
        const char* expected;
    } cases[] = {
        {0, 60, "--seconds must be a number of seconds more than 0 and at most 86400 (24 hours)"},
        {1e300, 60, "at most 86400"},
        {-1, 60, "more than 0"},
        {0.001, 60, "--seconds 0.001 is less than one frame at 60 fps"},
        {10, 0, "--fps must be a whole number of frames per second from 1 to 1000, not 0"},
        {10, 5000, "from 1 to 1000, not 5000"},
    };
    // An empty script, so that no length or rate can come from it.
    engine::InputScript none;
    for (const Case& c : cases) {
        RideOptions o = Quiet();
        o.scene = kAssets / "scenes" / "ride.json";
        o.seconds = c.seconds;
        o.secondsGiven = true;
        o.fps = c.fps;
        o.fpsGiven = true;
        RidePlan plan;
        std::string error;
        // Calls PlanRide directly to read the error text. EXPECT rather than ASSERT lets the
        // remaining cases run after one fails.
        EXPECT_FALSE(PlanRide(o, none, plan, error)) << c.expected;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_LT(error.size(), 120u) << "no 300-digit numbers: " << error;
    }
    RideOptions o = Quiet();
    o.scene = kAssets / "scenes" / "ride.json";
    o.fields = "SpawnPoint/Sport:RivloBikeController.speed";
    EXPECT_EQ(RunHeadlessRide(o), 2) << "--fields without --trace";
}

}  // namespace
}  // namespace rivlo::app
