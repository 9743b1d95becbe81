// The level designers' example (assets/scenes/examples/first_level.json), which the README's
// "Building a level" walks through: it loads and composes with nothing logged, each of its
// stamps, the road, the ambient area and the template instances do what the README says, and
// every JSON snippet of that section is a piece of the file, so the two cannot drift apart.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ambiance/ambient_area.hpp"
#include "demo_world.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo::testing {
namespace {

using Json = nlohmann::json;
constexpr const char* kExample = RIVLO_SOURCE_DIR "/assets/scenes/examples/first_level.json";

// A file that cannot be opened reads as an empty string, which then fails the README's heading
// search or the JSON parse.
std::string ReadText(const char* file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when `piece` equals `whole` or a value anywhere inside it.
bool Contains(const Json& whole, const Json& piece) {
    if (whole == piece) return true;
    // The check also ends the recursion: iterating a plain number or string yields that same value
    // again, which would recurse without end.
    if (whole.is_structured())
        for (const Json& v : whole)
            if (Contains(v, piece)) return true;
    return false;
}

// TileAt and LayerAt here hide DemoWorld's versions, and LayerAt answers with the name of the
// strongest layer instead of one layer's weight.
struct LevelExample : ::testing::Test, DemoWorld {
    void SetUp() override {
        ASSERT_TRUE(world.scenes().LoadSceneFileNow(kExample)) << Problems();
        Play(0.2);  // the composition, its readbacks and the road's pieces
    }
    engine::TerrainTile* TileAt(float x, float z) {
        std::vector<engine::TerrainTile*> tiles;
        world.Find("Terrain")->GetComponentsInChildren<engine::TerrainTile>(tiles);
        for (engine::TerrainTile* t : tiles) {
            // The upper edges are left out, so a point on the seam between two tiles belongs to
            // the one that starts there.
            const engine::Bounds b = t->worldBounds();
            if (x >= b.min().x && x < b.max().x && z >= b.min().z && z < b.max().z) return t;
        }
        return nullptr;
    }
    std::string LayerAt(float x, float z) {
        engine::TerrainTile* tile = TileAt(x, z);
        if (!tile) return "off the tiles";
        const engine::TerrainData& d = *tile->terrainData;
        const engine::Vector3 corner = tile->GetPosition();
        // The offset into the tile becomes a fraction of its size, then a cell index: a quarter of
        // the way across 512 cells is cell 128.
        const int ax = static_cast<int>((x - corner.x) / d.size.x * static_cast<float>(d.alphamapResolution));
        const int ay = static_cast<int>((z - corner.z) / d.size.z * static_cast<float>(d.alphamapResolution));
        // The strict comparison below lets the lower index win a tie.
        int strongest = 0;
        for (int l = 1; l < d.alphamapLayers(); ++l)
            if (d.GetAlpha(ax, ay, l) > d.GetAlpha(ax, ay, strongest)) strongest = l;
        return d.layers[static_cast<std::size_t>(strongest)]->name;
    }
    // The first collider straight below (x, 60, z).
    engine::RaycastHit Down(float x, float z) {
        // The ray runs from y = 60 down to y = -40, which spans the heights of 0 to 12 m tested
        // below.
        engine::RaycastHit hit;
        EXPECT_TRUE(world.system<engine::PhysicsWorld>().Raycast({x, 60, z}, {0, -1, 0}, hit, 100)) << x << "," << z;
        return hit;
    }
};

TEST_F(LevelExample, EveryPartDoesWhatTheReadmeSays) {
    struct Ground {
        const char* where;
        float x, z, height, tolerance;
    };
    const Ground ground[] = {
        {"the hill's top", 60, 20, 12, 0.3f}, {"the mesa's top", -80, 30, 6, 0.1f}, {"the open meadow", 40, -50, 0, 0.01f}};
    for (const Ground& g : ground) {
        SCOPED_TRACE(g.where);
        const engine::RaycastHit hit = Down(g.x, g.z);
        // The collider's type is checked as well as the height, so a prop or road piece at the
        // right height would not pass for terrain.
        EXPECT_NE(dynamic_cast<engine::HeightFieldCollider*>(hit.collider), nullptr) << "the ground, solid";
        EXPECT_NEAR(hit.point.y, g.height, g.tolerance);
    }
    // The ray meets the road's mesh here, while LayerAt reads the paint of the terrain at the same
    // point.
    EXPECT_NE(dynamic_cast<engine::MeshCollider*>(Down(-14, -20).collider), nullptr) << "the road's pieces, solid";
    EXPECT_EQ(LayerAt(-14, -20), "Dirt") << "the road's verge, painted before the grass";
    EXPECT_EQ(LayerAt(60, -5), "Rock") << "the hill's flank";
    EXPECT_EQ(LayerAt(60, 20), "Grass") << "the hill's flat top";
    EXPECT_EQ(LayerAt(40, -50), "Grass");

    // The wood stands in its stamp's footprint, in the west tile, off the road.
    engine::TerrainTile* west = TileAt(-60, -20);
    ASSERT_NE(west, nullptr);
    const auto& trees = west->terrainData->treeInstances;
    // Without a minimum count, the checks in the loop would pass on an empty wood.
    EXPECT_GT(trees.size(), 8u);
    const engine::Vector3 size = west->terrainData->size, corner = west->GetPosition();
    for (const auto& tree : trees) {
        // Tree positions are fractions of the tile, so they are scaled by its size and moved to
        // its corner before the test against the 50 m square centred on (-60, -20).
        const float x = corner.x + tree.position.x * size.x, z = corner.z + tree.position.z * size.z;
        EXPECT_TRUE(x > -85 && x < -35 && z > -45 && z < 5) << "tree outside the wood at " << x << "," << z;
        EXPECT_NE(LayerAt(x, z), "Dirt") << "tree on the road at " << x << "," << z;
    }

    auto* birdsong = Get<AmbientArea>("Birdsong");
    ASSERT_NE(birdsong, nullptr);
    EXPECT_FLOAT_EQ(birdsong->GetFalloff({-60, 4, -20}), birdsong->volume) << "full in the wood's middle";
    EXPECT_EQ(birdsong->GetFalloff({20, 4, -20}), 0) << "silent out on the meadow";

    EXPECT_NE(Get<engine::MeshRenderer>("LoneFir"), nullptr) << "the template's own components";
    auto* boulder = Get<engine::SphereCollider>("Boulder");
    ASSERT_NE(boulder, nullptr);
    EXPECT_FLOAT_EQ(boulder->radius, 0.45f) << "the override";

    // Problems also lists warnings, so a single warning fails the test and its text appears in the
    // failure.
    EXPECT_EQ(Problems(), "");
}

TEST_F(LevelExample, TheReadmeSnippetsArePiecesOfTheFile) {
    const std::string readme = ReadText(RIVLO_SOURCE_DIR "/README.md");
    const std::size_t begin = readme.find("\n## Building a level\n");
    ASSERT_NE(begin, std::string::npos);
    // Subheadings do not end the section, because "###" has no space after its second mark. If no
    // later heading follows, end is npos and substr takes the rest of the file.
    const std::size_t end = readme.find("\n## ", begin + 1);
    const std::string section = readme.substr(begin, end - begin);
    const Json file = Json::parse(ReadText(kExample));

    int snippets = 0;
    for (std::size_t at = section.find("```json\n"); at != std::string::npos; at = section.find("```json\n", at)) {
        // Eight characters are the opening fence with its newline, so the text starts at the JSON
        // itself.
        at += 8;
        const std::size_t close = section.find("```", at);
        ASSERT_NE(close, std::string::npos);
        const std::string text = section.substr(at, close - at);
        SCOPED_TRACE(text);
        // With exceptions turned off, a malformed snippet comes back as a discarded value and is
        // reported with its text by the trace above.
        const Json snippet = Json::parse(text, nullptr, false);
        ASSERT_FALSE(snippet.is_discarded()) << "not valid JSON";
        EXPECT_TRUE(Contains(file, snippet)) << "not a piece of " << kExample;
        ++snippets;
        at = close + 3;
    }
    // The exact count catches fences the search no longer finds, and must change whenever a
    // snippet is added or removed.
    EXPECT_EQ(snippets, 5) << "a height stamp, a texture stamp, a road, an ambient area, a template instance";
}

}  // namespace
}  // namespace rivlo::testing
