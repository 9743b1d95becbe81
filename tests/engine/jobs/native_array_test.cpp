/*
 * Exercises the native containers together with the tracker that counts their live allocations and
 * bytes per allocator. A container is given a tracker when it is created, and is taken off its
 * books by Dispose or by its destructor, whichever comes first. Most tests therefore end by
 * checking that the count is back to zero. The holder at the top combines containers with a job,
 * where the job has to be complete before the buffers it uses are freed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/jobs/allocator.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/jobs/native_array.hpp"
#include "engine/jobs/native_list.hpp"

using namespace engine;

namespace {

// A holder in the style of the terrain readback holders: owns its buffers, launches one job,
// frees "each buffer when allocated" on dispose, and may be disposed more than once.
struct UnpackHolder {
    NativeArray<float> source;
    NativeArray<int> count;
    NativeArray<Vector3> out;
    JobHandle handle;

    // `count` is never assigned here: it starts at zero because new arrays are cleared, and the
    // job relies on that.
    UnpackHolder(AllocationTracker& tracker, int n)
        : source(n, Allocator::Persistent, tracker),
          count(1, Allocator::TempJob, tracker),
          out(n, Allocator::TempJob, tracker) {
        for (int i = 0; i < n; ++i) source[i] = static_cast<float>(i);
    }
    // The job captures views of the buffers, not the holder or the arrays. The views own nothing,
    // so the three buffers must stay allocated until `handle` has completed.
    void Launch(JobSystem& jobs) {
        auto src = source.AsReadOnly();
        auto cnt = count.AsSpan();
        auto dst = out.AsSpan();
        handle = jobs.Schedule([src, cnt, dst] {
            // cnt[0] serves as both the write position and the result. With six inputs 0 to 5, the
            // values 3, 4 and 5 pass, fill slots 0 to 2 and leave the count at 3.
            for (size_t i = 0; i < src.size(); ++i)
                if (src[i] > 2) dst[static_cast<size_t>(cnt[0]++)] = {src[i], 0, 0};
        });
    }
    bool IsDone() const { return handle.IsCompleted(); }
    // Completes the job first, since it may still be reading and writing the buffers freed next.
    // With a handle that was never scheduled this returns at once.
    void Dispose() {
        handle.Complete();
        // `source` may already have been freed from outside, as the last test does. The other two
        // need no check, because disposing an array twice does nothing.
        if (source.IsCreated()) source.Dispose();
        count.Dispose();
        out.Dispose();
    }
};

}  // namespace

TEST(NativeArray, CountsLiveAllocationsPerAllocatorUntilDisposed) {
    AllocationTracker tracker;
    NativeArray<float> frame(16, Allocator::Temp, tracker);
    NativeArray<int> job(8, Allocator::TempJob, tracker);
    NativeArray<Vector3> kept(4, Allocator::Persistent, tracker);
    NativeList<int> list(2, Allocator::TempJob, tracker);
    EXPECT_EQ(tracker.LiveAllocations(Allocator::Temp), 1);
    EXPECT_EQ(tracker.LiveAllocations(Allocator::TempJob), 2);
    EXPECT_EQ(tracker.LiveAllocations(Allocator::Persistent), 1);
    EXPECT_EQ(tracker.LiveBytes(Allocator::Persistent), 4 * sizeof(Vector3));

    for (int i = 0; i < 100; ++i) list.Add(i);  // growing keeps it one allocation
    // Still two, the array and the list: a buffer replaced during growth is no longer counted.
    EXPECT_EQ(tracker.LiveAllocations(Allocator::TempJob), 2);
    EXPECT_EQ(list.Length(), 100);
    EXPECT_EQ(list[99], 99);

    frame.Dispose();
    job.Dispose();
    kept.Dispose();
    list.Dispose();
    EXPECT_EQ(tracker.LiveAllocations(), 0);
    EXPECT_EQ(tracker.LiveBytes(Allocator::TempJob), 0u);
}

TEST(NativeArray, DisposingTwiceOrAfterAMoveIsHarmless) {
    AllocationTracker tracker;
    NativeArray<int> a(10, Allocator::Persistent, tracker);
    // The move hands over the buffer, leaving `a` empty. Disposing `a` must then not free what `b`
    // now owns, which the count of 1 after it confirms.
    NativeArray<int> b = std::move(a);
    EXPECT_FALSE(a.IsCreated());
    EXPECT_TRUE(b.IsCreated());
    a.Dispose();
    EXPECT_EQ(tracker.LiveAllocations(Allocator::Persistent), 1);
    b.Dispose();
    b.Dispose();
    EXPECT_FALSE(b.IsCreated());
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(tracker.LiveAllocations(), 0);

    NativeList<int> list(0, Allocator::Temp, tracker);
    list.Dispose();
    list.Dispose();
    EXPECT_EQ(tracker.LiveAllocations(), 0);
    // A disposed list refuses new items. Growing again without complaint would create an
    // allocation nobody expects to free.
    EXPECT_THROW(list.Add(1), std::logic_error);

    NativeArray<int> never;
    never.Dispose();
    EXPECT_FALSE(never.IsCreated());
}

TEST(NativeArray, ScopeEndFreesWhatWasNotDisposed) {
    AllocationTracker tracker;
    {
        NativeArray<int> a(3, Allocator::TempJob, tracker);
        NativeList<float> l(4, Allocator::Temp, tracker);
        EXPECT_EQ(tracker.LiveAllocations(), 2);
    }
    // Neither container was disposed by hand; their destructors released both.
    EXPECT_EQ(tracker.LiveAllocations(), 0);
}

TEST(NativeArray, ClearedMemoryIsAllZeroBytes) {
    AllocationTracker tracker;
    NativeArray<Quaternion> q(3, Allocator::Temp, tracker);
    EXPECT_EQ(q[2], Quaternion(0, 0, 0, 0));  // "unwritten" rotations read as zero
    NativeArray<int> empty(0, Allocator::Temp, tracker);
    // An array of length 0 still counts as created and as a live allocation, unlike one that was
    // default-constructed or disposed.
    EXPECT_TRUE(empty.IsCreated());
    EXPECT_EQ(tracker.LiveAllocations(Allocator::Temp), 2);

    const int values[] = {4, 5, 6};
    NativeArray<int> copy(std::span<const int>(values), Allocator::Temp, tracker);
    EXPECT_EQ(copy.Length(), 3);
    EXPECT_EQ(copy[2], 6);

    NativeList<int> list(1, Allocator::Temp, tracker);
    list.Add(7);
    list.Resize(3);
    // Slots gained by Resize are zero as well, not leftovers of the old buffer.
    EXPECT_EQ(list[1], 0);
    list.AddRange(values);
    // Fills the gap with the last item instead of shifting the rest, so order is not kept: 7, 0,
    // 0, 4, 5, 6 becomes 6, 0, 0, 4, 5.
    list.RemoveAtSwapBack(0);
    EXPECT_EQ(list.Length(), 5);
    EXPECT_EQ(list[0], 6);
}

TEST(NativeArray, RejectsAnInvalidAllocatorOrLength) {
    AllocationTracker tracker;
    EXPECT_THROW(NativeArray<int>(4, Allocator::Invalid, tracker), std::invalid_argument);
    EXPECT_THROW(NativeArray<int>(-1, Allocator::Temp, tracker), std::invalid_argument);
    EXPECT_THROW(NativeList<int>(2, Allocator::Invalid, tracker), std::invalid_argument);
    // A constructor that throws has no destructor call to follow it, so it must not leave anything
    // counted.
    EXPECT_EQ(tracker.LiveAllocations(), 0);
}

// Two holders share a tracker; one runs its job and the other is dropped before launch. Both must
// end with nothing allocated, whichever buffers were freed early.
TEST(NativeArray, HoldersCancelledBeforeOrAfterLaunchDrainToZero) {
    AllocationTracker tracker;
    JobSystem jobs(2);

    UnpackHolder launched(tracker, 6);
    launched.Launch(jobs);
    UnpackHolder cancelled(tracker, 6);  // never launched: its default handle counts as done
    EXPECT_TRUE(cancelled.IsDone());

    // A cancelled holder's callback frees the persistent input early ...
    cancelled.source.Dispose();
    // The results may be read only between this call and Dispose: before it the job may still be
    // writing, and afterwards the buffers are gone.
    launched.handle.Complete();
    EXPECT_EQ(launched.count[0], 3);
    EXPECT_EQ(launched.out[2].x, 5.0f);
    // ... and Dispose later frees everything that is still allocated.
    launched.Dispose();
    cancelled.Dispose();
    cancelled.Dispose();
    EXPECT_EQ(tracker.LiveAllocations(Allocator::Persistent), 0);
    EXPECT_EQ(tracker.LiveAllocations(Allocator::TempJob), 0);
}
