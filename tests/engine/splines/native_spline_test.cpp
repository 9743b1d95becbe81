/*
 * Compares NativeSpline copies with the splines they were made from, first in world space and then
 * while jobs read a copy on several threads. The container's matrix is applied when the world copy
 * is made, so that copy is checked against local results transformed afterwards, with a tolerance.
 * Local copies involve no matrix and are compared exactly. The second test also follows ownership:
 * the allocation is shared by the copies and has to be gone once the last of them is.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/matrix4x4.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/jobs/native_array.hpp"
#include "engine/splines/native_spline.hpp"
#include "engine/splines/spline_container.hpp"
#include "spline_test_util.hpp"

using namespace engine;
using namespace splinetest;

namespace {

// The scale is the same on all axes, so world lengths are exactly twice the local ones. The turn
// is about the up axis, so up vectors keep their direction.
SplineContainer PlacedContainer() {
    Spline s = Arc(5, 180);
    SplineContainer c({s, StraightUneven()});
    c.SetLocalToWorld(Matrix4x4::TRS({100, 2, -50}, Quaternion::AngleAxis(90, Vector3::Up()), {2, 2, 2}));
    return c;
}

}  // namespace

TEST(NativeSpline, WorldCopyMatchesTheTransformedSpline) {
    SplineContainer c = PlacedContainer();
    const Spline& local = *c.FirstSpline();
    NativeSpline world = c.MakeWorldNativeSpline(0);

    EXPECT_NEAR(world.GetLength(), 2 * local.GetLength(), 1e-3f);
    EXPECT_NEAR(c.GetWorldLength(0), world.GetLength(), 1e-5f);
    for (float t : {0.0f, 0.3f, 0.71f, 1.0f}) {
        SplineSample l = local.Evaluate(t), w = world.Evaluate(t);
        EXPECT_NEAR(Distance(w.position, c.LocalToWorld().MultiplyPoint3x4(l.position)), 0.0f, 1e-3f) << t;
        // A tangent is a direction with a length: it is turned and scaled but not moved, hence
        // MultiplyVector and not the point version.
        EXPECT_NEAR(Distance(w.tangent, c.LocalToWorld().MultiplyVector(l.tangent)), 0.0f, 1e-3f) << t;
        EXPECT_NEAR(Distance(w.up, Vector3::Up()), 0.0f, 1e-5f) << t;
    }
    Bounds wb = c.GetWorldBounds(0), lb = local.GetBounds();
    EXPECT_NEAR(wb.size().x, 2 * lb.size().z, 1e-3f);  // a quarter turn swaps x and z
    EXPECT_NEAR(wb.size().z, 2 * lb.size().x, 1e-3f);

    // Nearest point in world space, and a local copy that equals the spline itself.
    Vector3 onSpline = world.EvaluatePosition(0.4f);
    // The query is lifted by 3 along y, so the answer should be the point it started from, at t =
    // 0.4 and 3 units away.
    SplineNearestPoint n = world.GetNearestPoint(onSpline + Vector3{0, 3, 0}, 64, 16);
    EXPECT_NEAR(n.t, 0.4f, 1e-4f);
    EXPECT_NEAR(n.distance, 3.0f, 1e-3f);
    NativeSpline localCopy = c.MakeLocalNativeSpline(1);
    EXPECT_EQ(localCopy.EvaluatePosition(0.5f), c.Splines()[1].EvaluatePosition(0.5f));
    EXPECT_EQ(localCopy.GetCurve(1), c.Splines()[1].GetCurve(1));
}

TEST(NativeSpline, SharedByParallelJobsAndFreedWhenTheLastCopyGoes) {
    AllocationTracker tracker;
    JobSystem jobs(4);
    SplineContainer c = PlacedContainer();
    NativeSpline spline = c.MakeLocalNativeSpline(0, Allocator::TempJob, tracker);
    EXPECT_EQ(tracker.LiveAllocations(Allocator::TempJob), 1);

    // A road-cache-like job: about one sample per unit, batches of 64, plus a second job reading
    // the same copy at the same time.
    const int n = static_cast<int>(spline.GetLength()) + 1;
    NativeArray<Vector3> cache(n, Allocator::TempJob, tracker);
    NativeArray<float> nearest(1, Allocator::TempJob, tracker);
    auto out = cache.AsSpan();
    // The lambda holds its own copy of the spline, which keeps the data alive after the owner's
    // Dispose. Each index writes its own slot, so the batches need no lock, and dividing by n - 1
    // puts the last sample exactly at t = 1.
    JobHandle fill = jobs.ScheduleParallelFor(n, 64, [spline, out, n](int i) {
        out[static_cast<size_t>(i)] = spline.EvaluatePosition(static_cast<float>(i) / static_cast<float>(n - 1));
    });
    auto near = nearest.AsSpan();
    JobHandle probe = jobs.Schedule([spline, near] { near[0] = spline.GetNearestPoint({0, 0, 7}, 4, 2).distance; });

    spline.Dispose();  // the owner lets go; the running jobs keep their copies
    // A second Dispose on the same copy must do nothing; if it let go twice, it would take away a
    // share held by the jobs.
    spline.Dispose();
    fill.Complete();
    probe.Complete();
    jobs.CompleteAll();
    EXPECT_FALSE(spline.IsCreated());
    // A disposed spline still answers, with a length of zero.
    EXPECT_EQ(spline.GetLength(), 0.0f);

    const Spline& local = *c.FirstSpline();
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(cache[i], local.EvaluatePosition(static_cast<float>(i) / static_cast<float>(n - 1))) << i;
    // The search ran with the coarse settings 4 and 2, hence the wide tolerance.
    EXPECT_NEAR(nearest[0], 2.0f, 0.05f);

    cache.Dispose();
    nearest.Dispose();
    // The arrays are disposed by hand just above; the spline's memory has to have gone with the
    // jobs' copies.
    EXPECT_EQ(tracker.LiveAllocations(Allocator::TempJob), 0);
    EXPECT_EQ(tracker.LiveAllocations(), 0);
}
