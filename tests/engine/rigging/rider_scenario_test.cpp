// A rider on a bike that leans from side to side: the arm IK keeps the hands on the grips and
// the leg IK the feet on the pegs, frame after frame, while the whole rider moves with the bike.
#include <cmath>

#include "rig_fixture.hpp"

namespace engine::testing {
namespace {

struct Limb {
    Transform* root;
    Transform* mid;
    Transform* tip;
    Transform* goal;
    // Bone lengths at rest, kept so that later frames can show the solver turned the bones and did
    // not stretch them.
    float upper, lower;
};

TEST(RiderScenario, HandsStayOnTheGripsAndFeetOnThePegsWhileTheBikeLeans) {
    RigScene s("rider");
    Transform& bike = s.Object("Bike", {0, 0, 0});
    // Rider, handlebar and pegs all hang from the bike, so the goals keep their place relative to
    // shoulders and hips while everything moves in world space.
    s.character.transform().SetParent(&bike, false);
    Transform& hips = s.Object("Hips", {0, 1, 0}, &s.character.transform());
    Transform& chest = s.Object("Chest", {0, 0.45f, 0.05f}, &hips);
    Transform& bar = s.Object("Handlebar", {0, 1.3f, 0.55f}, &bike);
    Transform& pegs = s.Object("Pegs", {0, 0.35f, 0.05f}, &bike);

    auto limb = [&](const char* name, Transform& parent, Vector3 at, Vector3 bend, float length, Transform& holder,
                    Vector3 goalAt, Vector3 hintAt) {
        Transform& root = s.Object(name, at, &parent);
        Transform& mid = s.Object("Mid", bend, &root);
        Transform& tip = s.Object("Tip", {0, -length, 0}, &mid);
        Transform& goal = s.Object("Goal", goalAt, &holder);
        Transform& hint = s.Object("Hint", hintAt, &holder);
        auto& ik = s.Add<TwoBoneIKConstraint>(name);
        ik.root = &root;
        ik.mid = &mid;
        ik.tip = &tip;
        ik.target = &goal;
        ik.hint = &hint;
        // The goals give positions only; at weight 0 their rotation is not imposed on hands and
        // feet.
        ik.targetRotationWeight = 0;
        // Measured before the first tick, so the upper length is that of the rest pose: for an
        // arm, the root of 0.4² + 0.02², about 0.4005. The lower length is the tip's own offset.
        return Limb{&root, &mid, &tip, &goal, Distance(root.position(), mid.position()), length};
    };
    Limb limbs[] = {
        limb("LeftArm", chest, {-0.2f, 0.3f, 0}, {0, -0.4f, 0.02f}, 0.4f, bar, {-0.35f, 0, 0}, {-0.6f, -0.3f, -0.5f}),
        limb("RightArm", chest, {0.2f, 0.3f, 0}, {0, -0.4f, 0.02f}, 0.4f, bar, {0.35f, 0, 0}, {0.6f, -0.3f, -0.5f}),
        limb("LeftLeg", hips, {-0.12f, 0, 0}, {0, -0.45f, 0.03f}, 0.45f, pegs, {-0.25f, 0, 0.1f}, {-0.3f, 0.6f, 1}),
        limb("RightLeg", hips, {0.12f, 0, 0}, {0, -0.45f, 0.03f}, 0.45f, pegs, {0.25f, 0, 0.1f}, {0.3f, 0.6f, 1}),
    };

    for (int frame = 0; frame < 180; ++frame) {
        float t = frame / 60.0f;
        // Over the three seconds the lean peaks at +35 degrees near frame 47 and at -35 near frame
        // 141, so both sides are covered.
        float lean = 35 * std::sin(2 * t);
        // The bike moves before the tick, so the limbs must be solved against this frame's goals;
        // at 15 m/s a frame's delay would miss by 0.25 m.
        bike.SetPositionAndRotation({0, 0, 15 * t}, Quaternion::Euler(0, 10 * t, lean));
        s.Tick();
        for (const Limb& l : limbs) {
            ExpectNear(l.tip->position(), l.goal->position(), 1e-4f, "on its grip or peg");
            EXPECT_NEAR(Distance(l.root->position(), l.mid->position()), l.upper, 1e-5f);
            EXPECT_NEAR(Distance(l.mid->position(), l.tip->position()), l.lower, 1e-5f);
        }
    }
}

TEST(RiderScenario, InactiveLayersAndDisabledConstraintsLeaveTheirBones) {
    RigScene s("layers");
    Transform& hips = s.Object("Hips", {0, 1, 0});
    Transform& source = s.Object("Source", {3, 1, 0});
    auto& follow = s.Add<MultiParentConstraint>("HipRig");
    follow.constrainedObject = &hips;
    follow.maintainOffset = false;
    follow.sources = {{&source, 1}};
    s.builder.layers = {{&s.rig, false}};
    s.Tick();
    // The tolerance is 0: the bone has to keep its exact value, not be solved back to nearly the
    // same place.
    ExpectNear(hips.position(), {0, 1, 0}, 0, "an inactive layer does nothing");

    // The flag is changed in place and must take effect on the next tick.
    s.builder.layers[0].active = true;
    s.Tick();
    ExpectNear(hips.position(), {3, 1, 0}, 1e-6f);

    follow.SetEnabled(false);
    s.Tick();
    // Nothing here writes the hips back, so the rig itself must restore the input pose it had
    // before the constraint moved them to x = 3.
    ExpectNear(hips.position(), {0, 1, 0}, 1e-6f, "a disabled constraint gives its bone back");
}

}  // namespace
}  // namespace engine::testing
