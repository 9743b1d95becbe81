// The committed demo models: they load, the bikes have the parts the bike template moves,
// wheels the size the controller rides on, a rider with every bone the rider template poses,
// two bikes that look different, and bike and rider within the triangle budget of the
// software renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/render/model_file.hpp"

namespace {

std::shared_ptr<engine::Model> Load(const char* name) {
    std::string error;
    auto model = engine::ReadModelFile(std::string(RIVLO_SOURCE_DIR) + "/assets/models/" + name + ".glb", error);
    EXPECT_TRUE(model) << error;
    return model;
}

int Triangles(const engine::Model& model, const char* skip = "") {
    int n = 0;
    for (const engine::ModelNode& node : model.nodes)
        if (node.mesh && node.name != skip) n += static_cast<int>(node.mesh->triangles().size()) / 3;
    return n;
}

TEST(GeneratedModels, BikesHaveTheTemplatePartsAndWheelsTheControllerRidesOn) {
    for (const char* name : {"sport_bike", "touring_bike"}) {
        SCOPED_TRACE(name);
        auto bike = Load(name);
        ASSERT_TRUE(bike);
        for (const char* part : {"Body", "FrontWheel", "RearWheel", "Handlebar", "Fork"}) {
            const engine::ModelNode* node = bike->FindNode(part);
            ASSERT_TRUE(node && node->mesh) << part;
            EXPECT_GT(node->mesh->subMeshCount(), 1) << part << " is painted in several materials";
        }
        for (const char* wheel : {"FrontWheel", "RearWheel"}) {
            // Spun about its own origin, and touching the ground 0.5 m below it.
            const engine::Bounds b = bike->FindNode(wheel)->mesh->bounds();
            EXPECT_NEAR(b.center.y, 0, 0.01f) << wheel;
            EXPECT_NEAR(b.center.z, 0, 0.01f) << wheel;
            EXPECT_NEAR(b.extents.y, 0.5f, 0.012f) << wheel;
        }
    }
}

TEST(GeneratedModels, TheTwoBikesLookDifferent) {
    auto sport = Load("sport_bike"), tourer = Load("touring_bike");
    ASSERT_TRUE(sport && tourer);
    const engine::Bounds s = sport->FindNode("Body")->mesh->bounds(), t = tourer->FindNode("Body")->mesh->bounds();
    EXPECT_GT(t.extents.x, s.extents.x + 0.1f) << "the tourer carries panniers";
    const auto paints = [](const engine::Model& m) {
        std::vector<std::array<float, 3>> out;
        for (const auto& material : m.FindNode("Body")->mesh->materials) out.push_back({material->color.r, material->color.g, material->color.b});
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_NE(paints(*sport), paints(*tourer)) << "in other colours";
}

TEST(GeneratedModels, TheRiderHasAPartForEveryBoneAndStaysInTheBudget) {
    auto rider = Load("rider");
    ASSERT_TRUE(rider);
    for (const char* bone : {"Hips", "Spine", "Chest", "Neck", "Head", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm",
                             "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg",
                             "RightLowerLeg", "RightFoot", "RagdollChest"}) {
        const engine::ModelNode* node = rider->FindNode(bone);
        EXPECT_TRUE(node && node->mesh) << bone;
    }
    // What the riding scene draws of one bike at the lowest quality level.
    const int riderTriangles = Triangles(*rider, "RagdollChest");
    for (const char* name : {"sport_bike", "touring_bike"}) {
        auto bike = Load(name);
        ASSERT_TRUE(bike);
        EXPECT_LE(Triangles(*bike) + riderTriangles, 5000) << name;
    }
}

}  // namespace
