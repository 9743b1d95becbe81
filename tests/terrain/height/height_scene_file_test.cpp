// Height stamps in scene files: fields read by name, the stamp image found under the asset
// root, a missing image reported with its file, a bad combine mode refused with its JSON path.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/scene_file.hpp"
#include "engine/scene/type_registry.hpp"
#include "game_registry.hpp"
#include "support/test_world.hpp"
#include "terrain/core/height_stamp.hpp"
#include "terrain/core/mesh_stamp.hpp"

using namespace rivlo;

namespace {

// Game types are registered in the constructor because Load names components by type, and the
// reader has to know those names first.
struct SceneWorld {
    engine::World world{Settings()};
    SceneWorld() {
        world.log().EchoToStderr(false);
        RegisterGameTypes(world.types());
    }
    static engine::WorldSettings Settings() {
        engine::WorldSettings s = engine::testing::IsolatedWorldSettings("height-scene");
        // Image paths in the JSON are relative, so the asset root has to be the source tree.
        s.assetRoot = RIVLO_SOURCE_DIR;
        return s;
    }
    // Empty when the scene went live, else the reader's message.
    std::string Load(const std::string& fields, const std::string& type = "HeightStamp") {
        // `fields` is pasted in unquoted, so it must be a complete JSON object.
        const std::string json = R"({"objects": [{"name": "Stamp", "components": [{"type": ")" + type +
                                 R"(", "fields": )" + fields + "}]}]}";
        engine::SceneFileContent content;
        std::string error;
        // "height.json" is only the label used in messages; the text comes from memory. A failed
        // read returns before anything is attached, so the world gains no roots.
        if (!engine::ReadSceneText(world, json, "height.json", content, error)) return error;
        // Roots are all attached before the first is awakened, so waking code can already find the
        // other roots.
        for (engine::SceneObject* o : content.roots) world.AttachRoot(*o);
        for (engine::SceneObject* o : content.roots) world.Awaken(*o);
        return {};
    }
};

}  // namespace

TEST(HeightStampSceneFile, FieldsAndImageAreReadAndBadDataIsNamed) {
    SceneWorld w;
    ASSERT_EQ(w.Load(R"({"stampImage": "assets/stamps/mesa.png", "mode": "Add", "twist": 15, "version": 2,
                         "remapRange": [0.1, 0.9], "falloff": {"filterType": "Range"}})"), "");
    HeightStamp* s = w.world.Find("Stamp")->GetComponent<HeightStamp>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mode, CombineMode::Add);
    EXPECT_FLOAT_EQ(s->twist, 15);
    EXPECT_FLOAT_EQ(s->remapRange.y, 0.9f);
    // Initialize is called directly so the image can be checked without ticking the world.
    s->Initialize();
    ASSERT_NE(s->stamp, nullptr);
    EXPECT_EQ(s->stamp->Width(), 256);

    SceneWorld missing;
    // A missing image does not fail the load: the message is empty, and the problem surfaces as a
    // logged error with `stamp` left null.
    ASSERT_EQ(missing.Load(R"({"stampImage": "assets/stamps/none.png"})"), "");
    HeightStamp* m = missing.world.Find("Stamp")->GetComponent<HeightStamp>();
    m->Initialize();
    m->Initialize();  // reported once
    EXPECT_EQ(m->stamp, nullptr);
    int errors = 0;
    for (const auto& e : missing.world.log().entries())
        if (e.level == engine::LogLevel::Error) {
            ++errors;
            EXPECT_NE(e.text.find("none.png"), std::string::npos) << e.text;
        }
    // The count covers the whole log of this world, so an unrelated error would fail the test too.
    EXPECT_EQ(errors, 1);

    // An unknown enum name stops the load, and the message must give both the file and the path to
    // the field. The world can be reused for the MeshStamp case because the first load attached
    // nothing.
    SceneWorld bad;
    const std::string error = bad.Load(R"({"mode": "Maximum"})");
    EXPECT_NE(error.find("height.json"), std::string::npos) << error;
    EXPECT_NE(error.find("fields/mode"), std::string::npos) << error;
    EXPECT_NE(bad.Load(R"({"resolution": "k300"})", "MeshStamp"), "");
}
