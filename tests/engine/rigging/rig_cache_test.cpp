// A builder keeps the constraints it found until the hierarchy or its layers change: every
// change a script can make at run time shows in the very next evaluation, and weights in the
// same frame.
#include "rig_fixture.hpp"

namespace engine::testing {
namespace {

// The hips start at (0, 1, 0); the constraint, without offsets, takes them to the source at
// (4, 1, 0).
struct HipScene : RigScene {
    // Members are initialised in declaration order, and follow is built from holder, hips and
    // source, so it has to stay below them.
    Transform& hips;
    Transform& source;
    SceneObject& holder;
    MultiParentConstraint& follow;

    explicit HipScene(const std::string& name)
        : RigScene(name),
          hips(Object("Hips", {0, 1, 0})),
          source(Object("Source", {4, 1, 0})),
          holder(world.CreateObject("HipRig", &rig.transform())),
          follow(Follow(holder, hips, source)) {}

    // Adds a constraint to the given object with one source at weight 1. With the offset off, the
    // bone lands on the source itself instead of keeping its starting distance. It is static so
    // that the constructor can call it while follow is still being initialised, and so that tests
    // can drive other bones with it.
    static MultiParentConstraint& Follow(SceneObject& on, Transform& bone, Transform& to) {
        auto& c = on.AddComponent<MultiParentConstraint>();
        c.constrainedObject = &bone;
        c.maintainOffset = false;
        c.sources = {{&to, 1}};
        return c;
    }
};

// These repeat the positions HipScene gives the hips and the source; move either there and these
// must move too.
const Vector3 kInput{0, 1, 0};
const Vector3 kSolved{4, 1, 0};

TEST(RigCache, AConstraintAddedAtRunTimeSolvesFromTheNextFrame) {
    HipScene s("cache-add");
    Transform& knee = s.Object("Knee", {0, 0.5f, 0});
    Transform& kneeTarget = s.Object("KneeTarget", {1, 0.5f, 2});
    // Let the builder run before the knee has a constraint, so that whatever it keeps between
    // frames was gathered without one.
    s.Tick(3);
    ExpectNear(knee.position(), {0, 0.5f, 0}, 0, "nothing drives the knee yet");

    // On an object that was below the rig all along, and on a new one.
    HipScene::Follow(s.holder, knee, kneeTarget);
    // One tick, no more: a change picked up a frame late has to fail here.
    s.Tick();
    ExpectNear(knee.position(), {1, 0.5f, 2}, 1e-6f, "a component added to an existing child");

    Transform& foot = s.Object("Foot", {0, 0, 0});
    Transform& footTarget = s.Object("FootTarget", {1, 0, 3});
    HipScene::Follow(s.world.CreateObject("FootRig", &s.rig.transform()), foot, footTarget);
    s.Tick();
    ExpectNear(foot.position(), {1, 0, 3}, 1e-6f, "a constraint on a new child");
    // The constraint that was there from the start still solves after two others were added around
    // it.
    ExpectNear(s.hips.position(), kSolved, 1e-6f);
}

TEST(RigCache, StructuralChangesStopAndRestartSolving) {
    // The lambdas capture nothing, so they convert to plain function pointers and receive the
    // scene as an argument.
    struct Case {
        const char* what;
        void (*stop)(HipScene&);
        void (*restart)(HipScene&);
    };
    const Case cases[] = {
        {"the constraint's object deactivated", [](HipScene& s) { s.holder.SetActive(false); },
         [](HipScene& s) { s.holder.SetActive(true); }},
        {"the constraint disabled", [](HipScene& s) { s.follow.SetEnabled(false); },
         [](HipScene& s) { s.follow.SetEnabled(true); }},
        {"the rig disabled", [](HipScene& s) { s.rig.SetEnabled(false); }, [](HipScene& s) { s.rig.SetEnabled(true); }},
        {"the constraint's object moved out of the rig",
         [](HipScene& s) { s.holder.transform().SetParent(nullptr); },
         [](HipScene& s) { s.holder.transform().SetParent(&s.rig.transform()); }},
        {"the constraint's object moved under the builder but beside the rig",
         [](HipScene& s) { s.holder.transform().SetParent(&s.character.transform()); },
         [](HipScene& s) { s.holder.transform().SetParent(&s.rig.transform()); }},
    };
    for (const Case& k : cases) {
        // A fresh scene for each case, so nothing one case switched off can reach the next.
        HipScene s("cache-structure");
        s.Tick(2);
        ExpectNear(s.hips.position(), kSolved, 1e-6f, k.what);
        k.stop(s);
        s.Tick();
        // Stopping has to give the pose back, not just cease to write it: the hips return from x =
        // 4 to x = 0.
        ExpectNear(s.hips.position(), kInput, 1e-6f, k.what);
        // Two more frames make sure the hips stay there and the constraint does not return by
        // itself.
        s.Tick(2);
        ExpectNear(s.hips.position(), kInput, 1e-6f, k.what);
        k.restart(s);
        s.Tick();
        ExpectNear(s.hips.position(), kSolved, 1e-6f, k.what);
    }
}

TEST(RigCache, WeightsSetByScriptsTakeEffectTheSameFrame) {
    HipScene s("cache-weights");
    s.Tick(2);
    // Taken after the scene has settled, so that what could raise it between here and the last
    // check is the weight changes.
    const std::uint64_t version = s.world.structureVersion();

    s.rig.weight = 0.5f;
    s.Tick();
    ExpectNear(s.hips.position(), {2, 1, 0}, 1e-6f, "half the rig's weight");
    // The two weights multiply: 0.5 * 0.5 = 0.25, and a quarter of the way from x = 0 to x = 4 is
    // 1. Blending from the last result, x = 2, would give 2.5 instead.
    s.follow.weight = 0.5f;
    s.Tick();
    ExpectNear(s.hips.position(), {1, 1, 0}, 1e-6f, "a quarter in all");
    s.rig.weight = 0;
    s.Tick();
    ExpectNear(s.hips.position(), kInput, 1e-6f, "weight 0 gives the input pose back");
    s.rig.weight = 1;
    s.follow.weight = 1;
    s.Tick(3);
    ExpectNear(s.hips.position(), kSolved, 1e-6f, "no creeping after the changes");
    EXPECT_EQ(s.world.structureVersion(), version) << "weights are no structural change";
}

TEST(RigCache, ConstraintsPointedAtOtherBonesLetTheOldOnesGo) {
    HipScene s("cache-retarget");
    Transform& spine = s.Object("Spine", {0, 2, 0});
    s.Tick(2);
    // The field is assigned without telling the builder, which has to notice the new bone itself
    // and also put the old one back.
    s.follow.constrainedObject = &spine;
    s.Tick();
    ExpectNear(s.hips.position(), kInput, 1e-6f, "the bone it no longer drives goes back");
    ExpectNear(spine.position(), kSolved, 1e-6f);

    // A script putting every bone back: the next frames still start from the input pose.
    s.follow.weight = 0.5f;
    // Works at once, without a tick: the next line already sees the spine at its input.
    s.builder.RestoreInputPose();
    ExpectNear(spine.position(), {0, 2, 0}, 1e-6f);
    // Half way from (0, 2, 0) to (4, 1, 0) is (2, 1.5, 0). If each frame started from the last
    // result, x would go 2, 3, 3.5.
    s.Tick(3);
    ExpectNear(spine.position(), {2, 1.5f, 0}, 1e-6f, "half way, without creeping");
}

TEST(RigCache, ReorderedConstraintsRunInTheirNewOrder) {
    HipScene s("cache-order");
    Transform& other = s.Object("Other", {0, 1, 6});
    // Both drive the hips; the later one wins.
    auto& second = HipScene::Follow(s.world.CreateObject("Second", &s.rig.transform()), s.hips, other);
    s.Tick();
    ExpectNear(s.hips.position(), {0, 1, 6}, 1e-6f);
    // Constraints run in sibling order, so moving this object to the front leaves the one on
    // HipRig to write the hips last.
    second.sceneObject().transform().SetSiblingIndex(0);
    s.Tick();
    ExpectNear(s.hips.position(), kSolved, 1e-6f, "the first constraint now runs last");
}

TEST(RigCache, EditedLayersChooseTheRigsAtTheNextFrame) {
    HipScene s("cache-layers");
    Rig& armRig = s.world.CreateObject("ArmRig", &s.character.transform()).AddComponent<Rig>();
    Transform& hand = s.Object("Hand", {0, 1.5f, 0});
    Transform& grip = s.Object("Grip", {1, 1.5f, 1});
    HipScene::Follow(s.world.CreateObject("HandRig", &armRig.transform()), hand, grip);
    const Vector3 handInput{0, 1.5f, 0}, handSolved{1, 1.5f, 1};

    // Once the list has an entry, a rig that is not in it does not run, even though it sits below
    // the builder.
    s.builder.layers = {{&s.rig, true}};
    s.Tick();
    ExpectNear(s.hips.position(), kSolved, 1e-6f);
    ExpectNear(hand.position(), handInput, 0, "the arm rig is not a layer");

    // The list keeps its length here, so comparing sizes would not reveal the change.
    s.builder.layers[0].rig = &armRig;
    s.Tick();
    ExpectNear(s.hips.position(), kInput, 1e-6f, "a layer pointed at another rig");
    ExpectNear(hand.position(), handSolved, 1e-6f);

    s.builder.layers.push_back({&s.rig, true});
    s.Tick();
    ExpectNear(s.hips.position(), kSolved, 1e-6f, "a layer added");
    ExpectNear(hand.position(), handSolved, 1e-6f);

    s.builder.layers[0].active = false;
    s.Tick();
    ExpectNear(hand.position(), handInput, 1e-6f, "a layer made inactive");

    // Takes out the entry for the hips' rig. The inactive arm entry remains, so the list is not
    // empty and the builder does not fall back to all rigs.
    s.builder.layers.erase(s.builder.layers.begin() + 1);
    s.Tick();
    ExpectNear(s.hips.position(), kInput, 1e-6f, "a layer removed");

    s.builder.layers.clear();
    s.Tick();
    ExpectNear(s.hips.position(), kSolved, 1e-6f, "no layers: every rig below the builder");
    ExpectNear(hand.position(), handSolved, 1e-6f);
}

}  // namespace
}  // namespace engine::testing
