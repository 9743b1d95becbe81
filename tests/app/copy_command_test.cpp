// `rivlo copy` as a tool meets it: an area captured from a composed scene and pasted at the same
// place in a scene without its stamps gives back the same heights, layers, holes, trees and
// grass; bad
// regions, options and scenes give a clear error and no file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/template.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "support/rivlo_program.hpp"
#include "terrain_session.hpp"

namespace fs = std::filesystem;

namespace {

// Makes the folder itself, empty, because the scenes, the captured file and the log all go into
// it. The process id keeps parallel test runs apart.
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

// Exit code of `rivlo copy` (with options `more`); standard output and error into `log`.
int Copy(const fs::path& scene, const std::string& region, const fs::path& out, const fs::path& log,
         const std::string& more = "") {
    // The shell splits this line at spaces, so `more` has to begin with one, and a region text may
    // carry further options behind it, as one of the bad cases does. Both output streams share the
    // log because the tests look there for the reported placement as well as for errors.
    const std::string command = rivlo_test_support::RivloCommand() + " --assets " + RIVLO_SOURCE_DIR + "/assets copy --scene " +
                                scene.string() + " --region=" + region + " --out " + out.string() + more + " >" + log.string() + " 2>&1";
    // The wait status is unpacked into the exit code; -1 stands for a shell that did not exit
    // normally.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two 64 m tiles side by side: 2 m height cells, alpha cells and detail cells.
constexpr const char* kTiles = R"(
    {"name": "West", "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "detailResolution": 32}}}]},
    {"name": "East", "position": [64, 0, 0], "components": [{"type": "TerrainTile", "fields": {"terrainData": {"size": [64, 20, 64], "heightmapResolution": 33, "detailResolution": 32}}}]})";

// Woods of firs and birches and billboard grass over both tiles.
constexpr const char* kVegetation = R"(,
    {"name": "Woods", "components": [{"type": "TreeStamp", "fields": {"version": 1, "seed": 5, "density": 12,
      "poissonDiskImage": "generated:64", "prototypes": [{"template": "templates/tree_fir.json"}, {"template": "templates/tree_birch.json"}],
      "randomizations": [{"weight": 1, "scaleHeightRange": [0.8, 1.3], "flags": 16}, {"weight": 1, "flags": 16}]}}]},
    {"name": "Meadow", "components": [{"type": "DetailStamp", "fields": {"prototype": {"usePrototypeMesh": false,
      "prototypeTexture": "textures/grass.png", "renderMode": "GrassBillboard", "density": 48},
      "filterSet": {"version": 2, "slopeFilter": {"enabled": true, "range": [0, 25], "smoothness": [4, 4]}}}}]})";

// A hill across the two tiles' border, rock on its slopes, grass elsewhere, and a square hole
// (with woods and billboard grass when asked).
std::string SourceScene(bool vegetation = false) {
    // The vegetation text begins with its own comma and ends without one, so the list of children
    // stays valid JSON with it or without it.
    return std::string(R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [)") + kTiles +
           (vegetation ? kVegetation : "") + R"(,
    {"name": "Hill", "position": [64, 0, 32], "scale": [36, 10, 36], "components": [
      {"type": "HeightStamp", "fields": {"stampImage": "stamps/round_hill.png", "mode": "Max", "version": 2}}]},
    {"name": "Rock", "components": [{"type": "TextureStamp", "fields": {"layer": {"name": "Rock"},
      "filterSet": {"version": 2, "slopeFilter": {"enabled": true, "range": [20, 90], "smoothness": [4, 4]}}}}]},
    {"name": "Grass", "components": [{"type": "TextureStamp", "fields": {"layer": {"name": "Grass"}}}]},
    {"name": "Pit", "position": [58, 0, 40], "scale": [6, 1, 6], "components": [{"type": "HoleStamp", "fields": {
      "filterSet": {"version": 2, "falloffFilter": {"filterType": "Box", "falloffRange": [1, 1]}}}}]}]}]})";
}

// The same tiles with only the copy pasted, hard-edged, where the tool says it came from.
std::string PasteScene(const std::string& position, const std::string& scale, bool vegetation = false) {
    // Position and scale go in as JSON text, brackets included, just as the tool printed them. The
    // stamp is named by a bare file name, so this scene must be saved in the folder that holds
    // hill.json. The HeightStamp is disabled and adds no height; it carries the box falloff.
    return std::string(R"({"objects": [{"name": "Terrain", "components": [{"type": "Geoloom"}], "children": [)") + kTiles + R"(,
    {"name": "Paste", "position": )" + position + R"(, "scale": )" + scale + R"(, "components": [
      {"type": "HeightStamp", "enabled": false, "fields": {"falloff": {"filterType": "Box", "falloffRange": [1, 1]}, "version": 2}},
      {"type": "CopyPasteStamp", "fields": {"stamp": "hill.json", "applyHoles": true, "version": 2)" +
           (vegetation ? R"(, "applyTrees": true, "applyDetails": true)" : "") + R"(}}]}]}]})";
}

// Loads and composes a scene inside the test process, so that two results can be compared value by
// value. The tile pointers lead into the session's world and are good only as long as this object
// lives.
struct Composed {
    rivlo::app::TerrainSession session{fs::path(RIVLO_SOURCE_DIR) / "assets", 2, false};
    std::vector<engine::TerrainTile*> tiles;
    explicit Composed(const fs::path& scene) {
        session.world().log().EchoToStderr(false);
        std::string error;
        // A constructor cannot use ASSERT, which returns a value-less result from a function, so a
        // failure is recorded here and the test goes on.
        EXPECT_TRUE(session.Load(scene, error) && session.ComposeAll(error)) << error;
        tiles = session.composer().terrains();
    }
    // An unknown name fails the test but still returns the first tile, because a reference has to
    // refer to something.
    const engine::TerrainData& Tile(const std::string& name) {
        for (engine::TerrainTile* t : tiles)
            if (t->sceneObject().name() == name) return *t->terrainData;
        ADD_FAILURE() << "no tile " << name;
        return *tiles.front()->terrainData;
    }
    // Looks a layer up by name, since the two scenes may list their layers in a different order.
    // The weight is rounded to 0 … 255, so 0.5 becomes 128. A layer the tile does not have counts
    // as weight 0, which lets it equal a layer that is present but unused.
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
    // The matches point into `log`, which therefore has to stay alive and unchanged while `place`
    // is used.
    ASSERT_TRUE(std::regex_search(log, place, std::regex(R"(position (\[[^\]]*\]) with scale (\[[^\]]*\]))"))) << log;
    EXPECT_EQ(place[2].str(), "[40, 1, 40]");
    std::ofstream(dir / "paste.json") << PasteScene(place[1], place[2]);

    Composed source(dir / "source.json"), pasted(dir / "paste.json");
    int high = 0, holes = 0;
    for (const char* name : {"West", "East"}) {
        const engine::TerrainData& a = source.Tile(name);
        const engine::TerrainData& b = pasted.Tile(name);
        // West holds vertices 0 to 32 and East 32 to 64, so the border column is checked on both
        // tiles. Cells do not overlap: 0 to 31 and 32 to 63.
        const int offset = std::string(name) == "West" ? 0 : 32;  // vertex and cell index of x = 0 … 64
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x) {
                const int gx = x + offset;
                // With 2 m between vertices, x = 44 is vertex 22 and z = 12 is vertex 6. Twenty
                // follow each way, so the far edges, 42 and 26, are already outside.
                const bool inside = gx >= 22 && gx < 42 && z >= 6 && z < 26;
                const int codeA = static_cast<int>(a.heightmapTexture().LoadChannel(x, z, 0) * 65535.0f + 0.5f);
                const int codeB = static_cast<int>(b.heightmapTexture().LoadChannel(x, z, 0) * 65535.0f + 0.5f);
                if (inside) {
                    // Heights are compared as 16-bit codes, and one step is allowed for rounding
                    // on the way through the copy.
                    EXPECT_NEAR(codeB, codeA, 1) << name << " vertex " << x << "," << z;
                    high += codeA > 1000;
                } else {
                    // Nothing else raises the ground in the pasted scene, so a height that is not
                    // exactly 0 means the paste reached past its area.
                    EXPECT_EQ(codeB, 0) << name << " vertex " << x << "," << z;
                }
            }
        for (int z = 6; z < 26; ++z)
            for (int x = 0; x < 32; ++x) {
                // Leaves ten columns of cells on each tile, 22 to 31 and 32 to 41, and so 400
                // cells in all.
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
    // The square spans x 55 … 61 and z 37 … 43. Cell centres lie at odd metres, so 57 and 59 are
    // inside in x, 39 and 41 in z, and those on the edge itself do not count.
    EXPECT_EQ(holes, 4);   // the pit: the 2 × 2 cells whose centres lie inside its 6 m square
}

// World position of a tile's tree.
engine::Vector3 WorldOf(const engine::TerrainTile& t, const engine::TreeInstance& tree) {
    // A tree's position is a fraction of its tile's size: 0.25 on the East tile is 64 + 0.25 · 64
    // = 80 m. World positions let trees from both tiles be compared in one list.
    const engine::Vector3 p = t.GetPosition(), s = t.terrainData->size;
    return {p.x + tree.position.x * s.x, p.y + tree.position.y * s.y, p.z + tree.position.z * s.z};
}

TEST(CopyCommand, ACapturedAreasTreesAndGrassComeBackWhereTheyWere) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path dir = Scratch("vegetation");
    std::ofstream(dir / "source.json") << SourceScene(true);
    ASSERT_EQ(Copy(dir / "source.json", "44,12,40,40", dir / "hill.json", dir / "log.txt"), 0) << Read(dir / "log.txt");
    const std::string log = Read(dir / "log.txt");
    // The fir and the birch are the two prototypes, the billboard grass the one detail layer.
    EXPECT_NE(log.find("2 tree prototypes, 1 detail layers"), std::string::npos) << log;
    std::smatch place;
    ASSERT_TRUE(std::regex_search(log, place, std::regex(R"(position (\[[^\]]*\]) with scale (\[[^\]]*\]))"))) << log;
    EXPECT_NE(log.find(R"("applyTrees": true, "applyDetails": true)"), std::string::npos) << log;
    std::ofstream(dir / "paste.json") << PasteScene(place[1], place[2], true);

    Composed source(dir / "source.json"), pasted(dir / "paste.json");
    // The trees standing in x 44 … 84, z 12 … 52, by where they stand.
    struct Tree {
        engine::Vector3 at;
        fs::path kind;  // the tree's template file
        float rotation, height;
    };
    const auto treesOf = [](Composed& c, bool inAreaOnly) {
        std::vector<Tree> out;
        for (engine::TerrainTile* t : c.tiles)
            for (const engine::TreeInstance& tree : t->terrainData->treeInstances) {
                const engine::Vector3 at = WorldOf(*t, tree);
                // The near edges count and the far ones do not, as for the vertices of the region.
                if (inAreaOnly && !(at.x >= 44 && at.x < 84 && at.z >= 12 && at.z < 52)) continue;
                // The template's file identifies the kind, because a prototype's index means
                // something only within its own tile's list.
                out.push_back({at, t->terrainData->treePrototypes[static_cast<std::size_t>(tree.prototypeIndex)].prefab->source,
                               tree.rotation, tree.heightScale});
            }
        // The order of trees within the tiles need not survive the copy; sorting by place puts
        // each tree at the same index as its counterpart.
        std::sort(out.begin(), out.end(), [](const Tree& a, const Tree& b) { return a.at.x != b.at.x ? a.at.x < b.at.x : a.at.z < b.at.z; });
        return out;
    };
    // The pasted side is not limited to the area, so a tree that landed outside it would make the
    // counts differ.
    const std::vector<Tree> before = treesOf(source, true), after = treesOf(pasted, false);
    ASSERT_GT(before.size(), 50u);
    ASSERT_EQ(after.size(), before.size()) << "every tree of the area, and only those";
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Positions go through half floats: about 2 cm over 40 m.
        EXPECT_NEAR(after[i].at.x, before[i].at.x, 0.05f) << i;
        EXPECT_NEAR(after[i].at.z, before[i].at.z, 0.05f) << i;
        // Height is not stored with the half floats' concern alone: it also shows that the trees
        // stand on the hill that was pasted with them.
        EXPECT_NEAR(after[i].at.y, before[i].at.y, 0.05f) << i << ": on the pasted hill";
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
        EXPECT_NEAR(after[i].rotation, before[i].rotation, 0.01f) << i;
        EXPECT_NEAR(after[i].height, before[i].height, 0.01f) << i;
    }

    // Grass: the same density in every detail cell of the area, none outside it.
    int grown = 0;
    for (const char* name : {"West", "East"}) {
        const engine::TerrainData& a = source.Tile(name);
        const engine::TerrainData& b = pasted.Tile(name);
        // Both lists must have an entry before index 0 is read, and a second one would mean the
        // paste added a duplicate.
        ASSERT_EQ(b.detailPrototypes.size(), 1u);
        ASSERT_EQ(a.detailPrototypes.size(), 1u);
        EXPECT_EQ(b.detailPrototypes[0].prototypeTexture, a.detailPrototypes[0].prototypeTexture);
        // All 32 × 32 cells of layer 0, row after row, so cell x, z is at z · 32 + x.
        const std::vector<int> da = a.GetDetailLayer(0, 0, 32, 32, 0), db = b.GetDetailLayer(0, 0, 32, 32, 0);
        const int offset = std::string(name) == "West" ? 0 : 32;
        for (int z = 0; z < 32; ++z)
            for (int x = 0; x < 32; ++x) {
                const bool inside = x + offset >= 22 && x + offset < 42 && z >= 6 && z < 26;
                const std::size_t k = static_cast<std::size_t>(z * 32 + x);
                // Densities are whole numbers and must come back exactly, unlike heights and layer
                // weights.
                EXPECT_EQ(db[k], inside ? da[k] : 0) << name << " cell " << x << "," << z;
                grown += inside && da[k] > 0;
            }
    }
    // Keeps the comparison from passing on bare ground: more than 100 of the area's 400 cells must
    // have grass.
    EXPECT_GT(grown, 100);

    // The copy flags of a stamp, as --parts: only what is asked for is stored.
    ASSERT_EQ(Copy(dir / "source.json", "44,12,40,40", dir / "trees.json", dir / "log.txt", " --parts trees,holes"), 0)
        << Read(dir / "log.txt");
    // The file keeps a key for a part that was not asked for: the details are there as null, while
    // the trees are an object.
    const nlohmann::json only = nlohmann::json::parse(Read(dir / "trees.json"))["fields"];
    EXPECT_TRUE(only["treeData"].is_object());
    EXPECT_TRUE(only["detailData"].is_null());
    EXPECT_EQ(only["heightData"], "");
    EXPECT_EQ(only["indexData"], "");
    EXPECT_NE(only["holeData"], "");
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
    // Exit code 2 stands for options that cannot be understood, 1 for a well-formed request that
    // fails on the scene. The tiles cover x 0 … 128 and z 0 … 64, so 500,500 is a valid region
    // that meets none of them.
    for (Case c : {Case{"source.json", "500,500,10,10", 1, "--region 500,500,10,10: the region lies outside every tile"},
                   Case{"source.json", "10,10,0,5", 2, "the width and depth must be above 0"},
                   Case{"source.json", "10,10,5", 2, "is not X,Z,W,H"},
                   Case{"source.json", "10,ten,5,5", 2, "is not X,Z,W,H"},
                   Case{"source.json", "0,0,10,10 --parts heights,leaves", 2,
                        "--parts: \"leaves\" is not one of heights, texturing, holes, trees, details"},
                   Case{"broken.json", "0,0,10,10", 1, "broken.json: the scene did not load"}}) {
        EXPECT_EQ(Copy(dir / c.scene, c.region, dir / "out.json", dir / "log.txt"), c.code) << c.region;
        EXPECT_NE(Read(dir / "log.txt").find(c.message), std::string::npos) << Read(dir / "log.txt");
        // The cases share one output path, so a file left by one would also fail those after it.
        EXPECT_FALSE(fs::exists(dir / "out.json")) << c.region;
    }
    // Scene and region are good here, so the run gets as far as writing; the tool does not make
    // the absent folder.
    EXPECT_EQ(Copy(dir / "source.json", "0,0,10,10", dir / "no-such-folder" / "out.json", dir / "log.txt"), 1);
    EXPECT_NE(Read(dir / "log.txt").find("out.json: cannot write"), std::string::npos) << Read(dir / "log.txt");
    // The output would have gone into this folder, so a partly written file would be found here.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
}

}  // namespace
