// Humanoid bone lookups: what a scene maps, what it lacks, template copies, and the pose copy
// that walks the bones in enumeration order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/animation/animator.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Checks how an Animator maps humanoid bones to transforms, from scene text, from templates and
// from code. Load turns scene text into live objects, and the lookup tests then compare
// GetBoneTransform with the objects found by path. The first test pins down the
// parent-before-child order of the bone enumeration, and the last one depends on it when it copies
// world rotations in that order.
WorldSettings TestSettings() {
    WorldSettings s = testing::IsolatedWorldSettings();
    return s;
}

// Returns the reader's error, or an empty string on success. A failed read returns before any root
// is attached, so the world stays as it was. Attaching and awakening are two passes so that every
// root is in the world before the first one awakens.
std::string Load(World& world, const std::string& json) {
    SceneFileContent content;
    std::string error;
    if (!ReadSceneText(world, json, "rider.json", content, error)) return error;
    for (SceneObject* o : content.roots) world.AttachRoot(*o);
    for (SceneObject* o : content.roots) world.Awaken(*o);
    return {};
}

TEST(HumanBodyBones, EveryBoneFollowsItsParentAndTheMarkerEndsTheList) {
    std::set<std::string> names;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto bone = static_cast<HumanBodyBones>(i);
        names.insert(std::string(HumanBoneName(bone)));
        // Hips is the root of the skeleton and has no parent to compare.
        if (bone == HumanBodyBones::Hips) continue;
        // A parent's smaller index means that a plain loop over the indices reaches it before its
        // children.
        EXPECT_LT(static_cast<int>(HumanBoneParent(bone)), i) << HumanBoneName(bone);
    }
    // The set drops duplicates, so its size matches the bone count only if no two bones share a
    // name.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kHumanBoneCount)) << "names are unique";
    EXPECT_EQ(kHumanBoneCount, 55);
    EXPECT_EQ(HumanBoneName(HumanBodyBones::LastBone), "LastBone");
    EXPECT_EQ(HumanBoneParent(HumanBodyBones::Neck), HumanBodyBones::UpperChest);
}

// Bones are mapped by full path from the root object, and only three are mapped, which leaves the
// others for the missing-bone checks. Other tests edit this text by searching for a bone entry, so
// its spacing matters.
const char* kRider = R"({"objects": [
  {"name": "Rider", "components": [{"type": "Animator", "fields": {"humanBones": [
      {"bone": "Hips", "transform": "Rider/Hips"},
      {"bone": "Spine", "transform": "Rider/Hips/Spine"},
      {"bone": "Head", "transform": "Rider/Hips/Spine/Head"}]}}],
   "children": [{"name": "Hips", "children": [{"name": "Spine", "children": [{"name": "Head"}]}]}]}
]})";

TEST(Animator, LooksUpMappedBonesAndGivesNullForMissingOnes) {
    World world(TestSettings());
    ASSERT_EQ(Load(world, kRider), "");
    Animator* animator = world.Find("Rider")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->isHuman());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Hips),
              &world.Find("Rider/Hips")->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head),
              &world.Find("Rider/Hips/Spine/Head")->transform());
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LeftHand), nullptr)
        << "the skeleton has no hands";
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::LastBone), nullptr);
    // An out-of-range value must give null as well, not an entry read from beyond the bones.
    EXPECT_EQ(animator->GetBoneTransform(static_cast<HumanBodyBones>(999)), nullptr);

    animator->SetBoneTransform(HumanBodyBones::Spine, nullptr);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Spine), nullptr);
    EXPECT_EQ(world.Find("Rider/Hips/Spine") != nullptr, true)
        << "unmapping leaves the skeleton alone";
}

TEST(Animator, AnUnknownBoneNameIsAClearFileError) {
    World world(TestSettings());
    std::string scene = kRider;
    // The search text includes "transform" so that it hits the bone entry and not the child object
    // named Spine. The 7 characters replaced are the five letters and their two quotes.
    scene.replace(scene.find("\"Spine\", \"transform\""), 7, "\"Spline\"");
    const std::string error = Load(world, scene);
    EXPECT_NE(error.find("rider.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Spline"), std::string::npos) << error;
    EXPECT_EQ(world.Find("Rider"), nullptr) << "nothing of a bad file goes live";
    std::string marker = kRider;
    marker.replace(marker.find("\"Spine\", \"transform\""), 7, "\"LastBone\"");
    // The same world can be used again because the first failed load left nothing in it.
    EXPECT_NE(Load(world, marker), "") << "the end marker is not a bone";
}

TEST(Animator, TemplateCopiesMapTheirOwnSkeleton) {
    World world(TestSettings());
    Template tpl(world, "Ragdoll");
    SceneObject& hips = tpl.CreateObject("Hips");
    SceneObject& head = tpl.CreateObject("Head", &hips);
    Animator& a = tpl.root().AddComponent<Animator>();
    // The map points into the template's own objects here, so each copy has to have these pointers
    // redirected to its own children.
    a.SetBoneTransform(HumanBodyBones::Hips, &hips.transform());
    a.SetBoneTransform(HumanBodyBones::Head, &head.transform());

    SceneObject& one = world.Instantiate(tpl);
    SceneObject& two = world.Instantiate(tpl);
    for (SceneObject* copy : {&one, &two}) {
        Animator* ca = copy->GetComponent<Animator>();
        ASSERT_NE(ca, nullptr);
        // Find searches below this copy, so a pointer left on the template's skeleton or on the
        // other copy's would not match.
        EXPECT_EQ(ca->GetBoneTransform(HumanBodyBones::Hips), copy->transform().Find("Hips"));
        EXPECT_EQ(ca->GetBoneTransform(HumanBodyBones::Head), copy->transform().Find("Hips/Head"));
    }
}

// Copying world rotations bone by bone in enumeration order, as a crash handler does when a
// ragdoll takes over from the rider, leaves every bone with the rider's world rotation.
TEST(Animator, PoseCopyInEnumerationOrderMatchesEveryBone) {
    World world(TestSettings());
    const HumanBodyBones chain[] = {HumanBodyBones::Hips,  HumanBodyBones::Spine,
                                    HumanBodyBones::Chest, HumanBodyBones::UpperChest,
                                    HumanBodyBones::Neck,  HumanBodyBones::Head};
    // Builds a chain in which each bone is the child of the one before. All bones get the same
    // local rotation, so world rotations add up down the chain, and the two different angles give
    // rider and ragdoll different poses before the copy.
    auto build = [&](const char* name, float degrees) {
        SceneObject& root = world.CreateObject(name);
        Animator& animator = root.AddComponent<Animator>();
        Transform* parent = &root.transform();
        for (HumanBodyBones b : chain) {
            SceneObject& bone = world.CreateObject(std::string(HumanBoneName(b)), parent);
            bone.transform().SetLocalPosition({0, 0.2f, 0});
            bone.transform().SetLocalRotation(Quaternion::Euler(degrees, degrees * 0.5f, -degrees));
            animator.SetBoneTransform(b, &bone.transform());
            parent = &bone.transform();
        }
        // Listed in reverse, to show that the map's own order does not matter.
        std::reverse(animator.humanBones.begin(), animator.humanBones.end());
        return &animator;
    };
    Animator* rider = build("Rider", 20);
    Animator* ragdoll = build("Ragdoll", -35);

    for (int i = 0; i < kHumanBoneCount; ++i) {
        const auto b = static_cast<HumanBodyBones>(i);
        Transform* from = rider->GetBoneTransform(b);
        Transform* to = ragdoll->GetBoneTransform(b);
        // SetRotation sets a world rotation, and turning a bone also turns everything below it.
        // Parents therefore have to come first: if Head were set before Spine, the later turn of
        // Spine would carry Head away from its copied rotation. Bones outside the chain are null
        // on both sides and are skipped.
        if (from && to) to->SetRotation(from->rotation());
    }
    // The comparison waits until the whole copy is done, so a later step that disturbed an earlier
    // bone would show up.
    for (HumanBodyBones b : chain) {
        const Quaternion want = rider->GetBoneTransform(b)->rotation();
        const Quaternion got = ragdoll->GetBoneTransform(b)->rotation();
        EXPECT_LT(Angle(want, got), 0.01f) << HumanBoneName(b);
    }
}

}  // namespace
}  // namespace engine
