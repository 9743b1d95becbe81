// Multi-parent, multi-rotation and multi-aim constraints, and the order a rig evaluates in.
#include "rig_fixture.hpp"

namespace engine::testing {
namespace {

// The hips start at (0, 1, 2) in the source's own space, and the first tick must store that before
// the source moves. In the last step the source is at (6, 0, 2.5) turned 90 degrees about y, which
// swings the 2 m along z onto x, so the hips belong at (8, 1, 2.5). Both objects start unturned,
// so the kept rotation offset is identity and the two rotations must match.
TEST(MultiParent, FollowsAMovingSourceKeepingTheStartingOffset) {
    RigScene s("parent-follow");
    Transform& hips = s.Object("Hips", {1, 1, 2});
    Transform& source = s.Object("Source", {1, 0, 0});
    auto& c = s.Add<MultiParentConstraint>("HipRig");
    c.constrainedObject = &hips;
    c.sources = {{&source, 1}};
    s.Tick();
    ExpectNear(hips.position(), {1, 1, 2}, 1e-5f, "the first frame keeps the pose as the offset");

    for (int i = 1; i <= 5; ++i) {
        source.SetPositionAndRotation({1.0f + i, 0, 0.5f * i}, Quaternion::Euler(0, 18.0f * i, 0));
        s.Tick();
        ExpectNear(hips.position(), source.TransformPoint({0, 1, 2}), 1e-4f, "carried like a child");
        EXPECT_LT(Angle(hips.rotation(), source.rotation()), 0.01f);
    }
}

TEST(MultiParent, WeightsBlendSourcesAndTheInputPose) {
    struct Case {
        float weightA, weightB, constraintWeight;
        Vector3 expected;
    };
    // Hips start at (0, 1, 0); source A at (2, 1, 0), B at (0, 1, 4); offsets are not kept.
    const Case cases[] = {
        {1, 0, 1, {2, 1, 0}},
        {1, 1, 1, {1, 1, 2}},         // equal shares
        {0.5f, 0, 1, {1, 1, 0}},      // half a share leaves half to the input pose
        {1, 0, 0.5f, {1, 1, 0}},      // half the constraint's weight
        {1, 0, 0, {0, 1, 0}},         // weight 0 leaves the pose
        {1, 0.5f, 1, {4 / 3.0f, 1, 4 / 3.0f}},  // shares beyond 1 are normalised
    };
    for (const Case& k : cases) {
        // A fresh scene per case, so the hips' input pose is (0, 1, 0) again and nothing solved
        // for one row leaks into the next.
        RigScene s("parent-weights");
        Transform& hips = s.Object("Hips", {0, 1, 0});
        Transform& a = s.Object("A", {2, 1, 0});
        Transform& b = s.Object("B", {0, 1, 4});
        auto& c = s.Add<MultiParentConstraint>("HipRig");
        c.constrainedObject = &hips;
        c.maintainOffset = false;
        c.sources = {{&a, k.weightA}, {&b, k.weightB}};
        c.weight = k.constraintWeight;
        // Three ticks catch a solver that takes its own result as the next input. With constraint
        // weight 0.5, x must stay at 1; fed back it would go 1, 1.5, 1.75. The last row divides by
        // the weight sum of 1.5: A gets 2/3 and B 1/3, so x = 2 * 2/3 and z = 4 * 1/3.
        s.Tick(3);
        ExpectNear(hips.position(), k.expected, 1e-5f, "the same every frame: no creeping");
    }
}

TEST(MultiRotation, TurnsWithTheSourcesAndLeavesThePosition) {
    RigScene s("rotation");
    Transform& spine = s.Object("Spine", {0, 1, 0});
    spine.SetRotation(Quaternion::Euler(10, 0, 0));
    // Placed well away from the spine, so a constraint that also copied position would fail the
    // position check below.
    Transform& target = s.Object("SpineTarget", {3, 3, 3});
    auto& c = s.Add<MultiRotationConstraint>("SpineRig");
    c.constrainedObject = &spine;
    c.sources = {{&target, 1}};
    // This tick must come before the target turns: it stores the spine's 10 degrees about x as the
    // offset to a target that is still unturned.
    s.Tick();
    target.SetRotation(Quaternion::Euler(0, 0, -10));
    s.Tick();
    EXPECT_LT(Angle(spine.rotation(), Quaternion::Euler(0, 0, -10) * Quaternion::Euler(10, 0, 0)), 0.01f)
        << "the starting offset to the source is kept";
    ExpectNear(spine.position(), {0, 1, 0}, 1e-6f);

    // The full turn away from the input pose is 10 degrees, so half weight gives 5. The angle is
    // measured from the pose set at the start, which must therefore still be the input although
    // earlier frames have already turned the spine.
    c.weight = 0.5f;
    s.Tick(2);
    EXPECT_NEAR(Angle(spine.rotation(), Quaternion::Euler(10, 0, 0)), 5.0f, 0.01f);
}

TEST(MultiAim, PointsTheAimAxisAtTheTarget) {
    struct Case {
        Vector3 aimAxis;
        Vector3 target;
    };
    // The second case aims along x instead of z. The third puts the target exactly behind the
    // head, where the cross product of the aim axis and the target direction is zero and gives no
    // turn axis, so the solver has to pick one itself.
    const Case cases[] = {{{0, 0, 1}, {3, 2, 5}}, {{1, 0, 0}, {-2, 1.5f, 0.5f}}, {{0, 0, 1}, {0, 1.6f, -4}}};
    for (const Case& k : cases) {
        RigScene s("aim");
        Transform& head = s.Object("Head", {0, 1.6f, 0});
        Transform& lookAt = s.Object("LookAt", k.target);
        auto& c = s.Add<MultiAimConstraint>("HeadRig");
        c.constrainedObject = &head;
        c.aimAxis = k.aimAxis;
        c.sources = {{&lookAt, 1}};
        s.Tick();
        Vector3 toTarget = (k.target - head.position()).Normalized();
        // Compares directions, not rotations, because roll about the aim axis is left open here. A
        // dot product above 1 - 1e-6 allows an error of about 0.08 degrees.
        EXPECT_GT(Dot(head.rotation() * k.aimAxis, toTarget), 1 - 1e-6f);
    }
}

TEST(MultiAim, WeightedSourcesShareTheAim) {
    RigScene s("aim-shared");
    Transform& head = s.Object("Head", {0, 1.6f, 0});
    Transform& left = s.Object("Left", {-4, 1.6f, 4});
    Transform& right = s.Object("Right", {4, 1.6f, 4});
    auto& c = s.Add<MultiAimConstraint>("HeadRig");
    c.constrainedObject = &head;
    c.sources = {{&left, 1}, {&right, 1}};
    s.Tick();
    // The directions to the two targets are (-1, 0, 1) and (1, 0, 1), normalised. With equal
    // weights their x parts cancel and leave +z.
    ExpectNear(head.forward(), {0, 0, 1}, 1e-5f, "equal shares: straight between them");
    // Weights are read again on the next tick, so a change in play needs no rebuild. A source at
    // weight 0 must drop out completely, leaving the head 45 degrees to the left.
    c.sources[1].weight = 0;
    s.Tick();
    ExpectNear(head.forward(), Vector3{-1, 0, 1}.Normalized(), 1e-5f, "all of it to the left one");
}

TEST(MultiAim, LimitAndWorldUpShapeTheTurn) {
    RigScene s("aim-limit");
    Transform& head = s.Object("Head", {0, 1.6f, 0});
    Transform& lookAt = s.Object("LookAt", {5, 1.6f, 0});  // 90 degrees to the right
    auto& c = s.Add<MultiAimConstraint>("HeadRig");
    c.constrainedObject = &head;
    c.sources = {{&lookAt, 1}};
    c.limitAngle = 30;
    s.Tick();
    EXPECT_NEAR(Angle(head.rotation(), Quaternion::Identity()), 30, 0.01f);
    // The angle between two rotations has no sign, so the check above would also accept 30 degrees
    // to the left.
    EXPECT_GT(head.forward().x, 0) << "turned towards the target";

    // The new target is 4.4 m up and 5 m ahead, about 41 degrees, so the old limit of 30 would
    // stop the head short of it.
    c.limitAngle = 180;
    c.worldUpType = WorldUpType::Vector;
    lookAt.SetPosition({0, 6, 5});  // up and ahead
    head.SetRotation(Quaternion::Euler(0, 0, 40));  // a rolled input pose
    s.Tick();
    EXPECT_GT(Dot(head.forward(), (lookAt.position() - head.position()).Normalized()), 1 - 1e-6f);
    // The input roll of 40 degrees starts the right axis with a y of about 0.64. A level right
    // axis shows that the roll was taken out and not carried through the aim.
    EXPECT_NEAR(head.right().y, 0, 1e-5f) << "no roll: the up axis leans towards world up";
}

TEST(RigOrder, ConstraintsRunInHierarchyOrderAndReadTheCurrentPoses) {
    RigScene s("order");
    Transform& hips = s.Object("Hips", {0, 1, 0});
    Transform& head = s.Object("Head", {0, 1, -3});
    Transform& source = s.Object("Source", {4, 1, 0});
    auto& follow = s.Add<MultiParentConstraint>("First");
    follow.constrainedObject = &hips;
    follow.maintainOffset = false;
    follow.sources = {{&source, 1}};
    auto& aim = s.Add<MultiAimConstraint>("Second");
    aim.constrainedObject = &head;
    aim.sources = {{&hips, 1}};
    s.Tick();
    // From (0, 1, -3) the moved hips lie along (0.8, 0, 0.6). An aim solved before the follow
    // would still look along +z, for a dot product of 0.6.
    EXPECT_GT(Dot(head.forward(), (Vector3{4, 1, 0} - head.position()).Normalized()), 1 - 1e-6f)
        << "the aim sees where the first constraint put the hips in the same frame";

    // A second move to the opposite side also catches an aim that lags one frame behind, which the
    // first tick alone could not show.
    source.SetPosition({-4, 1, 0});
    s.Tick();
    EXPECT_GT(Dot(head.forward(), (Vector3{-4, 1, 0} - head.position()).Normalized()), 1 - 1e-6f);
}

TEST(RigOrder, BuildersRunInTheOrderTheirObjectsWereCreatedWhateverTheEnableOrder) {
    RigScene s("builders");
    Transform& hips = s.Object("Hips", {0, 1, 0});
    Transform& source = s.Object("Source", {4, 1, 0});
    auto& follow = s.Add<MultiParentConstraint>("Follow");
    follow.constrainedObject = &hips;
    follow.maintainOffset = false;
    follow.sources = {{&source, 1}};

    // A second character, made later, whose head watches the first one's hips.
    SceneObject& other = s.world.CreateObject("Other");
    RigBuilder& otherBuilder = other.AddComponent<RigBuilder>();
    Transform& head = s.Object("Head", {0, 1, -3});
    auto& aim = s.world.CreateObject("Aim", &other.transform()).AddComponent<MultiAimConstraint>();
    aim.constrainedObject = &head;
    aim.sources = {{&hips, 1}};
    other.AddComponent<Rig>();

    // Switching the first builder off and on puts it last in enable order. If builders ran in that
    // order, the watcher would aim before the hips were moved.
    s.builder.SetEnabled(false);
    s.builder.SetEnabled(true);  // enabled after the other builder now
    // The source jumps before each tick, so hips left over from the frame before give a wrong
    // direction.
    for (float x : {4.0f, -2.0f, 3.0f}) {
        source.SetPosition({x, 1, 0});
        s.Tick();
        EXPECT_GT(Dot(head.forward(), (Vector3{x, 1, 0} - head.position()).Normalized()), 1 - 1e-6f)
            << "the watcher sees the hips where the first character's rig put them this frame";
    }
    (void)otherBuilder;
}

TEST(RigScene, LoadsFromASceneFileAndSolves) {
    World world(RigWorldSettings("file"));
    const char* text = R"({"objects": [
      {"name": "Rider", "components": [{"type": "RigBuilder"}], "children": [
        {"name": "Hip", "position": [0, 1, 0], "children": [
          {"name": "Knee", "position": [0, -0.5, 0.02], "children": [{"name": "Ankle", "position": [0, -0.5, -0.02]}]}]},
        {"name": "Rig", "components": [{"type": "Rig", "fields": {"weight": 1}}], "children": [
          {"name": "HipRig", "components": [{"type": "MultiParentConstraint", "fields": {
             "constrainedObject": "Rider/Hip", "sources": [{"transform": "HipTarget", "weight": 1}], "maintainOffset": false}}]},
          {"name": "LegRig", "components": [{"type": "TwoBoneIKConstraint", "fields": {
             "root": "Rider/Hip", "mid": "Rider/Hip/Knee", "tip": "Rider/Hip/Knee/Ankle",
             "target": "FootTarget", "hint": "KneeHint", "targetRotationWeight": 0}}]},
          {"name": "HeadRig", "components": [{"type": "MultiAimConstraint", "fields": {
             "constrainedObject": "Rider/Hip", "sources": [{"transform": "FootTarget"}], "weight": 0,
             "aimAxis": [1, 0, 0], "worldUpType": "Vector", "limitAngle": 45}}]}]}]},
      {"name": "HipTarget", "position": [0, 1.2, 0]},
      {"name": "FootTarget", "position": [0, 0.5, 0.4]},
      {"name": "KneeHint", "position": [0, 1, 2]}]})";
    SceneFileContent content;
    std::string error;
    ASSERT_TRUE(ReadSceneText(world, text, "rig.json", content, error)) << error;
    // Rider refers to HipTarget, FootTarget and KneeHint, which are roots of their own. Two loops
    // put all the roots in the world before the first one awakes.
    for (SceneObject* o : content.roots) world.AttachRoot(*o);
    for (SceneObject* o : content.roots) world.Awaken(*o);

    // HeadRig is in the file to check how its fields load. Its weight of 0 matters: it comes after
    // LegRig and constrains the hip, so turning the hip would drag the solved ankle off its
    // target.
    auto* aim = world.Find("Rider/Rig/HeadRig")->GetComponent<MultiAimConstraint>();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->worldUpType, WorldUpType::Vector);
    EXPECT_EQ(aim->limitAngle, 45);
    EXPECT_EQ(aim->aimAxis, (Vector3{1, 0, 0}));

    world.Tick(1.0f / 60);
    ExpectNear(world.Find("Rider/Hip")->transform().position(), {0, 1.2f, 0}, 1e-5f, "hips moved first");
    // The foot target is about 0.81 m from the raised hip and the leg is about 1 m long, so it can
    // be reached. Were the leg solved first, the later hip move would carry the ankle away.
    ExpectNear(world.Find("Rider/Hip/Knee/Ankle")->transform().position(), {0, 0.5f, 0.4f}, 1e-4f,
               "then the leg reached from the moved hips");
    // The knee sits about 0.3 m to one side of the hip-to-foot line, whose middle is at z = 0.2.
    // Bent towards the hint it is at z of about 0.46, bent the other way at about -0.06, so 0.3
    // tells the two apart.
    EXPECT_GT(world.Find("Rider/Hip/Knee")->transform().position().z, 0.3f) << "knee towards the hint";
}

}  // namespace
}  // namespace engine::testing
