// `rivlo copy` as a tool meets it: an area captured from a composed scene and pasted at the same
// place in a scene without its stamps gives back the same heights, layers and holes; bad
// regions, options and scenes give a clear error and no file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/terrain/terrain_tile.hpp"
#include "support/rivlo_program.hpp"
#include "terrain_session.hpp"

namespace fs = std::filesystem;

namespace {

fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("rivlo-copy-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Exit code of `rivlo copy`; standard output and error into `log`.
int Copy(const fs::path& scene, const std::string& region, const fs::path& out, const fs::path& log) {
    const std::string command = rivlo_test_support::RivloCommand() + " --assets " + RIVLO_SOURCE_DIR + "/assets copy --scene " +
                                scene.string() + " --region=" + region + " --out " + out.string() + " >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr const char* kTiles = R"(
    {"name": "West", "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33}}}]},
    {"name": "East", "position": [64, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33}}}]})";

// A hill across the two tiles' border, rock on its slopes, grass elsewhere, and a square hole.
std::string SourceScene() {
    return std::string(R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [)") + kTiles + R"(,
    {"name": "Hill", "position": [64, 0, 32], "scale": [36, 10, 36], "components": [
      {"type": "HeightStamp", "fields": {"stampImage": "stamps/round_hill.png", "mode": "Max", "version": 2}}]},
    {"name": "Rock", "components": [{"type": "TextureStamp", "fields": {"layer": {"name": "Rock"},
      "filterSet": {"version": 2, "slopeFilter": {"enabled": true, "range": [20, 90], "smoothness": [4, 4]}}}}]},
    {"name": "Grass", "components": [{"type": "TextureStamp", "fields": {"layer": {"name": "Grass"}}}]},
    {"name": "Pit", "position": [58, 0, 40], "scale": [6, 1, 6], "components": [{"type": "HoleStamp", "fields": {
      "filterSet": {"version": 2, "falloffFilter": {"filterType": "Box", "falloffRange": [1, 1]}}}}]}]}]})";
}

// The same tiles with only the copy pasted, hard-edged, where the tool says it came from.
std::string PasteScene(const std::string& position, const std::string& scale) {
    return std::string(R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [)") + kTiles + R"(,
    {"name": "Paste", "position": )" + position + R"(, "scale": )" + scale + R"(, "components": [
      {"type": "HeightStamp", "enabled": false, "fields": {"falloff": {"filterType": "Box", "falloffRange": [1, 1]}, "version": 2}},
      {"type": "CopyPasteStamp", "fields": {"stamp": "hill.json", "applyHoles": true, "version": 2}}]}]}]})";
}

struct Composed {
    rivlo::app::TerrainSession session{fs::path(RIVLO_SOURCE_DIR) / "assets", 2, false};
    std::vector<engine::TerrainTile*> tiles;
    explicit Composed(const fs::path& scene) {
        session.world().log().EchoToStderr(false);
        std::string error;
        EXPECT_TRUE(session.Load(scene, error) && session.ComposeAll(error)) << error;
        tiles = session.composer().terrains();
    }
    const engine::TerrainData& Tile(const std::string& name) {
        for (engine::TerrainTile* t : tiles)
            if (t->sceneObject().name() == name) return *t->terrainData;
        ADD_FAILURE() << "no tile " << name;
        return *tiles.front()->terrainData;
    }
    static int AlphaOf(const engine::TerrainData& d, int x, int y, const std::string& layer) {
        for (int i = 0; i < d.alphamapLayers(); ++i)
            if (d.terrainLayers()[static_cast<std::size_t>(i)]->name == layer)
                return static_cast<int>(d.GetAlpha(x, y, i) * 255.0f + 0.5f);
        return 0;
    }
};

TEST(CopyCommand, ACapturePastedInPlaceGivesBackTheSameTerrain) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path dir = Scratch("round-trip");
    std::ofstream(dir / "source.json") << SourceScene();
    // 40 × 40 m (20 vertices a side) from x = 44 over the tile border at 64.
    ASSERT_EQ(Copy(dir / "source.json", "44,12,40,40", dir / "hill.json", dir / "log.txt"), 0) << Read(dir / "log.txt");
    const std::string log = Read(dir / "log.txt");
    std::smatch place;
    ASSERT_TRUE(std::regex_search(log, place, std::regex(R"(position (\[[^\]]*\]) with scale (\[[^\]]*\]))"))) << log;
    EXPECT_EQ(place[2].str(), "[40, 1, 40]");
    std::ofstream(dir / "paste.json") << PasteScene(place[1], place[2]);

    Composed source(dir / "source.json"), pasted(dir / "paste.json");
    int high = 0, holes = 0;
    for (const char* name : {"West", "East"}) {
        const engine::TerrainData& a = source.Tile(name);
        const engine::TerrainData& b = pasted.Tile(name);
        const int offset = std::string(name) == "West" ? 0 : 32;  // vertex and cell index of x = 0 … 64
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x) {
                const int gx = x + offset;
                const bool inside = gx >= 22 && gx < 42 && z >= 6 && z < 26;
                const int codeA = static_cast<int>(a.heightmapTexture().LoadChannel(x, z, 0) * 65535.0f + 0.5f);
                const int codeB = static_cast<int>(b.heightmapTexture().LoadChannel(x, z, 0) * 65535.0f + 0.5f);
                if (inside) {
                    EXPECT_NEAR(codeB, codeA, 1) << name << " vertex " << x << "," << z;
                    high += codeA > 1000;
                } else {
                    EXPECT_EQ(codeB, 0) << name << " vertex " << x << "," << z;
                }
            }
        for (int z = 6; z < 26; ++z)
            for (int x = 0; x < 32; ++x) {
                if (x + offset < 22 || x + offset >= 42) continue;
                const bool holeA = a.holesTexture().LoadChannel(x, z, 0) < 0.5f;
                EXPECT_EQ(b.holesTexture().LoadChannel(x, z, 0) < 0.5f, holeA) << name << " cell " << x << "," << z;
                holes += holeA;
                for (const char* layer : {"Rock", "Grass"})
                    EXPECT_NEAR(Composed::AlphaOf(b, x, z, layer), Composed::AlphaOf(a, x, z, layer), 2)
                        << name << " " << layer << " cell " << x << "," << z;
            }
    }
    EXPECT_GT(high, 100);  // the hill is there to compare
    EXPECT_EQ(holes, 4);   // the pit: the 2 × 2 cells whose centres lie inside its 6 m square
}

TEST(CopyCommand, ABadRegionOptionOrSceneGivesAnErrorAndNoFile) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path dir = Scratch("bad");
    std::ofstream(dir / "source.json") << SourceScene();
    std::ofstream(dir / "broken.json") << R"({"objects": [{"name": "Bike", "position": [0, 1]}]})";
    struct Case {
        const char* scene;
        const char* region;
        int code;
        const char* message;
    };
    for (Case c : {Case{"source.json", "500,500,10,10", 1, "--region 500,500,10,10: the region lies outside every tile"},
                   Case{"source.json", "10,10,0,5", 2, "the width and depth must be above 0"},
                   Case{"source.json", "10,10,5", 2, "is not X,Z,W,H"},
                   Case{"source.json", "10,ten,5,5", 2, "is not X,Z,W,H"},
                   Case{"broken.json", "0,0,10,10", 1, "broken.json: the scene did not load"}}) {
        EXPECT_EQ(Copy(dir / c.scene, c.region, dir / "out.json", dir / "log.txt"), c.code) << c.region;
        EXPECT_NE(Read(dir / "log.txt").find(c.message), std::string::npos) << Read(dir / "log.txt");
        EXPECT_FALSE(fs::exists(dir / "out.json")) << c.region;
    }
    EXPECT_EQ(Copy(dir / "source.json", "0,0,10,10", dir / "no-such-folder" / "out.json", dir / "log.txt"), 1);
    EXPECT_NE(Read(dir / "log.txt").find("out.json: cannot write"), std::string::npos) << Read(dir / "log.txt");
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
}

}  // namespace
