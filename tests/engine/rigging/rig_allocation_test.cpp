// A posed rig runs its frames without allocating once warmed up: every allocation in this
// program is counted.
#include <cmath>

#include "support/allocation_counter.hpp"
#include "rig_fixture.hpp"

namespace engine::testing {
namespace {

TEST(RigAllocation, SteadyFramesOfEveryConstraintKindAllocateNothing) {
    RigScene s("alloc");
    Transform& bike = s.Object("Bike", {0, 0, 0});
    s.character.transform().SetParent(&bike, false);
    Transform& hips = s.Object("Hips", {0, 1, 0}, &s.character.transform());
    Transform& knee = s.Object("Knee", {0, -0.45f, 0.03f}, &hips);
    Transform& ankle = s.Object("Ankle", {0, -0.45f, 0}, &knee);
    Transform& head = s.Object("Head", {0, 0.7f, 0}, &hips);
    Transform& hipTarget = s.Object("HipTarget", {0, 1.05f, 0}, &bike);
    Transform& foot = s.Object("Foot", {0, 0.3f, 0.2f}, &bike);
    Transform& lookAt = s.Object("LookAt", {0, 1.5f, 10}, &bike);

    // The hip constraint is added before the leg, so the leg is solved from hips that have already
    // moved. Spine and aim share the head, with the aim working on what the spine left.
    auto& hipRig = s.Add<MultiParentConstraint>("HipRig");
    hipRig.constrainedObject = &hips;
    hipRig.sources = {{&hipTarget, 1}};
    auto& spine = s.Add<MultiRotationConstraint>("SpineRig");
    spine.constrainedObject = &head;
    spine.sources = {{&hipTarget, 0.5f}};
    auto& leg = s.Add<TwoBoneIKConstraint>("LegRig");
    leg.root = &hips;
    leg.mid = &knee;
    leg.tip = &ankle;
    leg.target = &foot;
    auto& aim = s.Add<MultiAimConstraint>("HeadRig");
    aim.constrainedObject = &head;
    aim.sources = {{&lookAt, 1}};
    aim.limitAngle = 60;
    aim.weight = 0.7f;

    // The pose depends on n alone, so the counted frames carry on smoothly from the warm-up. The
    // hip target also sways within the bike, which keeps the constraints from solving one fixed
    // pose.
    auto frame = [&](int n) {
        float t = static_cast<float>(n) / 60;
        bike.SetPositionAndRotation({0, 0, 15 * t}, Quaternion::Euler(0, 5 * t, 30 * std::sin(t)));
        hipTarget.SetLocalPosition({0.1f * std::sin(3 * t), 1.05f, 0});
        s.Tick();
    };
    // One second of warm-up lets buffers that grow on first use reach their size before counting
    // starts.
    for (int n = 0; n < 60; ++n) frame(n);
    // The counter covers the whole program, so nothing but frames may run between the two
    // readings; even a test message that allocates would count.
    const long before = HeapAllocations();
    for (int n = 60; n < 600; ++n) frame(n);
    EXPECT_EQ(HeapAllocations() - before, 0);
    // Shows that the rig was really solving: an idle one would also allocate nothing.
    ExpectNear(ankle.position(), foot.position(), 1e-4f);
}

}  // namespace
}  // namespace engine::testing
