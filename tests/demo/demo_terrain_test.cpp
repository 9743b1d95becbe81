// The riding scene's ground is composed from its stamps when the scene loads: the physics
// height fields carry the composed hills, plateau, ramp and valley, and the course stands on
// that ground.
#include <string>

#include "demo_world.hpp"
#include "engine/core/raycast_hit.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/height_field_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo::testing {
namespace {

using engine::Vector3;

// GoogleTest builds a fresh fixture for each test, so each one loads the scene anew and may move
// its objects freely, as the pit test does.
struct DemoTerrain : ::testing::Test, DemoWorld {
    void SetUp() override {
        world.scenes().LoadScene("ride");
        world.Tick(1.0f / kFps);  // the load completes in the next frame
        ASSERT_EQ(world.scenes().activeSceneName(), "ride");
        Play(0.1);  // the composition runs in the first frame after the stamps are enabled
    }

    // The first collider straight below (x, 80, z).
    bool Down(float x, float z, engine::RaycastHit& hit) {
        // The ray covers y 80 down to −120 and so starts well above the highest ground checked
        // here, 18 m.
        return world.system<engine::PhysicsWorld>().Raycast({x, 80, z}, {0, -1, 0}, hit, 200);
    }
    // Height of the drawn terrain, read from the tiles without the physics. A point on a shared
    // border belongs to the first tile found; −1 means no tile and lies below the heights the
    // tests expect.
    float TileHeight(float x, float z) {
        std::vector<engine::TerrainTile*> tiles;
        world.Find("Terrain")->GetComponentsInChildren<engine::TerrainTile>(tiles);
        for (engine::TerrainTile* t : tiles) {
            const engine::Bounds b = t->worldBounds();
            if (x >= b.min().x && x <= b.max().x && z >= b.min().z && z <= b.max().z) return t->SampleHeight({x, 0, z});
        }
        return -1;
    }
};

TEST_F(DemoTerrain, TheHeightFieldsFollowTheComposedGround) {
    struct Case {
        const char* where;
        float x, z, height, tolerance;
    };
    // Plateau tops are held to 2 cm, the ramps to 0.2 m: from x −68 to −97.5 the ground climbs 3.9
    // m, about 13 cm for each metre of offset.
    const Case cases[] = {
        {"start meadow", 5, -5, 4.0f, 0.02f},      {"beside the track's end", 41, 170, 4.0f, 0.02f},
        {"foot of the plateau ramp", -68, 140, 4.1f, 0.2f}, {"halfway up the ramp", -97.5f, 140, 8.0f, 0.2f},
        {"plateau top", -150, 140, 12.0f, 0.02f},  {"valley floor", -90, -38, 0.5f, 0.1f},
        {"top of the east hill", 125, 60, 14.0f, 0.05f}, {"far east hill", 205, 180, 18.0f, 0.05f},
        // The ramp and plateau copied and pasted again in the north, turned to face south.
        {"pasted plateau top", 25, 570, 12.0f, 0.02f}, {"foot of the pasted ramp", 25, 508, 4.1f, 0.2f},
        {"floor of the grove's hollow", 36, 225, 0.5f, 0.05f},
        {"top of the terraced hill", 400, 300, 18.0f, 0.05f},
        {"top of the barrow, from the rock mesh", 330, 90, 8.2f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::RaycastHit hit;
        ASSERT_TRUE(Down(c.x, c.z, hit));
        EXPECT_NE(dynamic_cast<engine::HeightFieldCollider*>(hit.collider), nullptr) << "hit the ground, not a prop";
        EXPECT_NEAR(hit.point.y, c.height, c.tolerance);
        EXPECT_NEAR(TileHeight(c.x, c.z), hit.point.y, 0.02f) << "the drawn surface and the physics agree";
    }
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 0) << Problems();
}

TEST_F(DemoTerrain, TheGroundIsPaintedByWhereItLies) {
    struct Case {
        const char* where;
        float x, z;
        const char* layer;
    };
    // Plateau top and side share x −150 and lie 39 m apart in z, yet must differ in layer, so one
    // paint over the whole plateau would fail.
    const Case cases[] = {
        {"start meadow", 5, -5, "Grass"},        {"top of the east hill", 125, 60, "Grass"},
        {"plateau top", -150, 140, "Dirt"},      {"the ramp up to it", -97, 140, "Dirt"},
        {"plateau side", -150, 179, "Rock"},     {"pit side", -20, 86, "Rock"},
        {"valley floor", -90, -38, "Sand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::TerrainTile* tile = nullptr;
        std::vector<engine::TerrainTile*> tiles;
        world.Find("Terrain")->GetComponentsInChildren<engine::TerrainTile>(tiles);
        // Contains tests y as well, and a case gives no height, so the point takes the tile's own
        // centre height.
        for (engine::TerrainTile* t : tiles)
            if (t->worldBounds().Contains({c.x, t->worldBounds().center.y, c.z})) tile = t;
        ASSERT_NE(tile, nullptr);
        const engine::TerrainData& d = *tile->terrainData;
        const engine::Vector3 corner = tile->GetPosition();
        // Maps metres from the tile's corner to a cell and cuts the fraction: a quarter of the way
        // along a tile with 512 cells is cell 128. The far edge itself would give 512, one past
        // the end, so points must lie inside the tile.
        const int x = static_cast<int>((c.x - corner.x) / d.size.x * static_cast<float>(d.alphamapResolution));
        const int y = static_cast<int>((c.z - corner.z) / d.size.z * static_cast<float>(d.alphamapResolution));
        int strongest = 0;
        for (int l = 1; l < d.alphamapLayers(); ++l)
            if (d.GetAlpha(x, y, l) > d.GetAlpha(x, y, strongest)) strongest = l;
        EXPECT_EQ(d.layers[static_cast<std::size_t>(strongest)]->name, c.layer);
        EXPECT_GT(d.GetAlpha(x, y, strongest), 0.9f);
    }
}

TEST_F(DemoTerrain, EveryPropStandsOnTheGroundOrOnAnotherProp) {
    std::vector<engine::Collider*> props;
    world.Find("Course")->GetComponentsInChildren<engine::Collider>(props);
    ASSERT_GT(props.size(), 10u);
    for (engine::Collider* prop : props) {
        const std::string name = prop->sceneObject().name();
        SCOPED_TRACE(name);
        const engine::Bounds b = prop->bounds();
        // Only the ground under the prop's centre is sampled, so on a slope the gap at its edges
        // differs from this one; the 1.2 m allowance has to cover that too.
        const float ground = TileHeight(b.center.x, b.center.z);
        const float gap = b.min().y - ground;
        EXPECT_GT(gap, -1.2f) << "not sunk into the ground";
        if (gap <= 0.01f) continue;
        // Off the ground: it must rest on another prop (a crate on crates, a beam on posts).
        engine::Bounds touch = b;
        touch.Expand(0.02f);
        bool resting = false;
        // A neighbour counts as support only if its top is at most 2 cm above this prop's bottom.
        // For a crate with its bottom at 1 m, one below with its top at 1.01 m counts, one beside
        // it reaching 2 m does not. The support gets its own turn in the outer loop, so a stack is
        // followed down to the ground.
        for (engine::Collider* other : props)
            if (other != prop && touch.Intersects(other->bounds()) && other->bounds().max().y <= b.min().y + 0.02f) resting = true;
        EXPECT_TRUE(resting) << "floats " << gap << " m above the ground";
    }
}

TEST_F(DemoTerrain, TheBikeFallsThroughThePitHoleWhereThePictureShowsIt) {
    // The pit west of the course, centre (−20, 80): its middle is cut within about 4.3 m.
    engine::TerrainTile* tile = world.Find("Terrain/SouthWest")->GetComponent<engine::TerrainTile>();
    auto* collider = world.Find("Terrain/SouthWest")->GetComponent<engine::HeightFieldCollider>();
    ASSERT_NE(collider, nullptr);
    const engine::Vector3 corner = tile->GetPosition();
    // Taken from the x side and used for z too, so the tile has to be square.
    const float cellsPerMetre = static_cast<float>(tile->terrainData->holesResolution()) / tile->terrainData->size.x;
    const int cx = static_cast<int>((-20 - corner.x) * cellsPerMetre), cz = static_cast<int>((80 - corner.z) * cellsPerMetre);
    const int reach = static_cast<int>(10 * cellsPerMetre);
    // Each cut cell adds its own area, a quarter of a square metre at two cells a metre. A circle
    // of 4.3 m radius has about 58 m², between the two limits.
    float cutArea = 0;  // square metres
    for (int z = cz - reach; z < cz + reach; ++z)
        for (int x = cx - reach; x < cx + reach; ++x) {
            // Solid and cut cells are compared alike, so a hole present only in the picture or
            // only in the physics fails at its cell.
            EXPECT_EQ(collider->IsHoleCell(x, z), tile->terrainData->IsHole(x, z)) << x << ", " << z;
            cutArea += tile->terrainData->IsHole(x, z) ? 1 / (cellsPerMetre * cellsPerMetre) : 0;
        }
    EXPECT_GT(cutArea, 40) << "a pit a bike fits through";
    EXPECT_LT(cutArea, 80);
    EXPECT_FALSE(tile->terrainData->IsHole(cx + static_cast<int>(7 * cellsPerMetre), cz)) << "the pit's slope is solid";

    // The sport bike, dropped over the middle of the pit, falls through the ground; a ball on
    // the meadow beside it stays on the ground.
    engine::SceneObject& bike = *world.Find("SpawnPoint/Sport");
    bike.transform().SetPosition({-20, 2.5f, 80});
    engine::SceneObject& ball = world.CreateObject("ball");
    ball.transform().SetPosition({-20, 5, 95});
    ball.AddComponent<engine::SphereCollider>().radius = 0.5f;
    ball.AddComponent<engine::Rigidbody>().mass = 1;
    // Both poses were set through the transforms, so they are handed to the physics before the
    // first step.
    world.system<engine::PhysicsWorld>().SyncTransforms();
    Play(3);
    EXPECT_LT(bike.transform().position().y, -5) << "through the hole";
    // The meadow's 4 m plus the ball's radius of 0.5 m.
    EXPECT_NEAR(ball.transform().position().y, 4.5f, 0.05f) << "solid ground beside the pit";
}

}  // namespace
}  // namespace rivlo::testing
