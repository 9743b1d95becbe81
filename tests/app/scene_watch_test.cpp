// Watching a scene while composing: a moved stamp recomposes the tiles under it and says which,
// a broken edit is refused with the file named and the world kept, an added stamp reloads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>

#include "engine/gpu/render_texture.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "scene_watch.hpp"
#include "terrain_session.hpp"

namespace fs = std::filesystem;
using rivlo::app::SceneEditOutcome;

namespace {

// Two 64 m tiles side by side and one hill, at `hillX` along x.
std::string Scene(float hillX, const std::string& extraStamp = "") {
    // The tiles span x from 0 to 64 and from 64 to 128, so a hill at 32 stands in the middle of
    // West and one at 96 in the middle of East. `extraStamp` is pasted in right after the hill,
    // inside the same children array, so it must begin with a comma.
    return R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [
      {"name": "West", "position": [0, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
      {"name": "East", "position": [64, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "alphamapResolution": 32}}}]},
      {"name": "Hill", "position": [)" + std::to_string(hillX) + R"(, 0, 32], "scale": [16, 6, 16], "components": [{"type": "HeightStamp", "fields": {"stampImage": "stamps/round_hill.png", "mode": "Add", "version": 2, "falloff": {"filterType": "Box"}}}]})" +
           extraStamp + "]}]}";
}

// A composed world loaded from a scene file of its own. The file name depends only on the process
// id, so two Sessions alive at once would share one file. The destructor body removes the file
// before the session member is destroyed.
struct Session {
    fs::path file = fs::path(::testing::TempDir()) / ("rivlo-watch-" + std::to_string(getpid()) + ".json");
    rivlo::app::TerrainSession session{fs::path(RIVLO_SOURCE_DIR) / "assets", 2, false};
    // The file is written and closed before Load reads it. EXPECT is used because ASSERT returns
    // from the function, which a constructor does not allow.
    explicit Session(const std::string& text) {
        std::ofstream(file) << text;
        std::string error;
        EXPECT_TRUE(session.Load(file, error) && session.ComposeAll(error)) << error;
    }
    ~Session() { fs::remove(file); }
    // Looks the tile up by path on each call, so it still works after a reload has replaced the
    // objects. The search starts at 0, so a flat tile gives exactly 0 and heights below 0 do not
    // show.
    float PeakOf(const char* tile) {
        const engine::RenderTexture& h =
            session.world().Find(std::string("Terrain/") + tile)->GetComponent<engine::TerrainTile>()->terrainData->heightmapTexture();
        float peak = 0;
        for (int z = 0; z < h.Height(); ++z)
            for (int x = 0; x < h.Width(); ++x) peak = std::max(peak, h.LoadChannel(x, z, 0));
        return peak;
    }
};

}  // namespace

TEST(SceneWatch, AMovedStampRecomposesTheTilesUnderItAndSaysWhich) {
    Session s(Scene(32));
    ASSERT_GT(s.PeakOf("West"), 0.1f);
    ASSERT_EQ(s.PeakOf("East"), 0.0f);

    // Only the passed text has the new position; the file on disk still says 32. Two tiles are
    // expected because the hill must be cleared from West as well as added to East.
    const auto r = rivlo::app::ApplySceneEdit(s.session, {Scene(96), {}, true});
    ASSERT_EQ(r.outcome, SceneEditOutcome::Recomposed) << r.message;
    EXPECT_NE(r.message.find("Terrain/Hill changed; recomposed 2 tiles"), std::string::npos) << r.message;
    EXPECT_EQ(s.PeakOf("West"), 0.0f) << "the hill left its old place";
    EXPECT_GT(s.PeakOf("East"), 0.1f) << "and arrived at the new one";
}

TEST(SceneWatch, ABrokenEditKeepsTheWorldAndAnAddedStampReloads) {
    Session s(Scene(32));
    const float peak = s.PeakOf("West");

    std::string broken = Scene(96);
    // The 5 covers Add with both its quotes. The new mode name is one the scene reader turns down,
    // while the moved hill would show in the heights if any part of the edit got through.
    broken.replace(broken.find("\"Add\""), 5, "\"Upwards\"");
    const auto bad = rivlo::app::ApplySceneEdit(s.session, {broken, {}, true});
    EXPECT_EQ(bad.outcome, SceneEditOutcome::Rejected);
    EXPECT_NE(bad.message.find(s.file.string()), std::string::npos) << bad.message;
    EXPECT_NE(bad.message.find("keeping the last good world"), std::string::npos) << bad.message;
    // Exact equality holds because a refused edit leaves the height map untouched.
    EXPECT_EQ(s.PeakOf("West"), peak);

    // The knoll stands over East and the hill stays at 32, so East must rise while West comes back
    // with the same peak.
    const std::string added = Scene(32, R"(, {"name": "Knoll", "position": [96, 0, 32], "scale": [16, 6, 16], "components": [{"type": "HeightStamp", "fields": {"stampImage": "stamps/round_hill.png", "mode": "Add", "version": 2}}]})");
    // The file is written as well, so that disk and passed text agree when the edit ends in a
    // reload.
    std::ofstream(s.file) << added;
    const auto reloaded = rivlo::app::ApplySceneEdit(s.session, {added, {}, true});
    ASSERT_EQ(reloaded.outcome, SceneEditOutcome::Recomposed) << reloaded.message;
    EXPECT_NE(reloaded.message.find("reloaded"), std::string::npos) << reloaded.message;
    EXPECT_GT(s.PeakOf("East"), 0.1f);
    EXPECT_EQ(s.PeakOf("West"), peak);
}

TEST(SceneWatch, TheGameFollowsItsActiveSceneFileAsItIsSaved) {
    Session s(Scene(32));
    rivlo::app::ActiveSceneWatch watch;
    watch.Update(s.session.world());  // takes the file as the world was loaded from it

    // Saves, then calls Update just once, so the waits on both sides matter: the second lets the
    // poll interval pass again before the watch looks. The 30 ticks give the world half a second
    // of frames to take up the change before heights are read.
    auto save = [&](const std::string& text) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));  // past the poll interval, and a new time stamp
        std::ofstream(s.file) << text;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        watch.Update(s.session.world());
        for (int i = 0; i < 30; ++i) s.session.world().Tick(1.0f / 60);
    };
    save(Scene(96));
    EXPECT_EQ(s.PeakOf("West"), 0.0f);
    EXPECT_GT(s.PeakOf("East"), 0.1f);
    // Kept only to compare addresses; after the reload below it may point to an object that is
    // gone, so it must not be dereferenced.
    engine::SceneObject* hill = s.session.world().Find("Terrain/Hill");

    save(Scene(96, R"(, {"name": "Knoll", "position": [32, 0, 32], "scale": [16, 6, 16], "components": [{"type": "HeightStamp", "fields": {"stampImage": "stamps/round_hill.png", "mode": "Add", "version": 2}}]})"));
    ASSERT_NE(s.session.world().Find("Terrain/Knoll"), nullptr) << "an added stamp reloads the scene";
    // A different address shows that the scene's objects were built anew rather than edited in
    // place.
    EXPECT_NE(s.session.world().Find("Terrain/Hill"), hill);
}
