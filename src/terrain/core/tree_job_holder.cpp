/*
 * Carries a tree stamp's candidates from GPU textures to tree instances. AddJob stores the inputs
 * and requests two readbacks; whichever arrives second launches the unpack job, and IsDone waits
 * for that job once both are in. Read Count and the instances only after IsDone answers true and
 * before Dispose, which frees them. The callbacks and the job hold pointers into the holder, so it
 * must stay at one address until both have finished.
 */
#include "terrain/core/tree_job_holder.hpp"

#include <cmath>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/half.hpp"
#include "engine/jobs/job_system.hpp"

namespace rivlo {

using engine::HalfToFloat;

void UnpackTreeInstanceJob::Execute() {
    int n = 0;
    const int prototypes = static_cast<int>(treeIndexes.size());
    const std::size_t texels = std::min(placementData.size(), randomData.size());
    for (std::size_t i = 0; i < texels; ++i) {
        const Half4& p = placementData[i];
        // Written as a negated comparison so that a NaN weight is skipped too; without prototypes
        // the modulo below would divide by zero.
        if (!(HalfToFloat(p.w) > 0.0f) || prototypes == 0) continue;
        const Half4& r = randomData[i];
        // A non-negative modulo, and mapped indexes below 0 (a prototype the tile lacks) are
        // skipped rather than written as invalid indexes.
        const float draw = HalfToFloat(r.x);
        // Converting an infinity or NaN to int is undefined, whereas the largest finite half,
        // 65504, fits.
        if (!std::isfinite(draw)) continue;
        // With 4 prototypes a draw of −3.7 truncates to −3 and wraps to slot 1.
        int slot = static_cast<int>(draw) % prototypes;
        if (slot < 0) slot += prototypes;
        const int prototype = treeIndexes[static_cast<std::size_t>(slot)];
        if (prototype < 0) continue;
        engine::TreeInstance& t = trees[n++];
        // Stored heights use 0 to 0.5 for the tile's height range, so 0.25 becomes 0.5 of that
        // range.
        t.position = {HalfToFloat(p.x), 2.0f * HalfToFloat(p.y), HalfToFloat(p.z)};
        t.widthScale = HalfToFloat(r.z);
        t.heightScale = HalfToFloat(r.y);
        t.rotation = HalfToFloat(r.w);
        t.color = {255, 255, 255, 255};
        t.lightmapColor = {255, 255, 255, 255};
        t.prototypeIndex = prototype;
    }
    count[0] = n;
}

TreeJobHolder::TreeJobHolder(engine::GpuDevice& gpu, engine::JobSystem& jobs, engine::AllocationTracker& allocations)
    : gpu_(gpu), jobs_(jobs), allocations_(allocations) {}

TreeJobHolder::~TreeJobHolder() { Dispose(); }

void TreeJobHolder::AddJob(std::unique_ptr<engine::RenderTexture> filtered,
                           std::unique_ptr<engine::RenderTexture> randoms, engine::NativeArray<int> indexes,
                           bool noAsyncReadback) {
    // Both textures must be in place before either readback is requested, since OnReadback takes a
    // null partner to mean that the other one has already arrived.
    filteredInstances = std::move(filtered);
    randomResults = std::move(randoms);
    treeIndexes = std::move(indexes);
    synchronous_ = noAsyncReadback;
    const int texels = filteredInstances->Width() * filteredInstances->Height();
    placementData = engine::NativeArray<Half4>(texels, engine::Allocator::Persistent, allocations_);
    randomData = engine::NativeArray<Half4>(texels, engine::Allocator::Persistent, allocations_);
    // The textures are copied when requested; in synchronous mode they are delivered at once.
    gpuRequestPlacement = gpu_.RequestReadbackIntoNativeArray(
        placementData, *filteredInstances, [this](const engine::AsyncReadback&) { OnReadback(filteredInstances, randomResults); });
    gpuRequestRandoms = gpu_.RequestReadbackIntoNativeArray(
        randomData, *randomResults, [this](const engine::AsyncReadback&) { OnReadback(randomResults, filteredInstances); });
    if (synchronous_) {
        gpuRequestPlacement->WaitForCompletion();
        gpuRequestRandoms->WaitForCompletion();
    }
}

void TreeJobHolder::OnReadback(std::unique_ptr<engine::RenderTexture>& own,
                               const std::unique_ptr<engine::RenderTexture>& other) {
    // The active target is cleared first so that the texture being freed is not still bound.
    gpu_.SetActive(nullptr);
    own.reset();
    if (other) return;
    if (!canceled) {
        LaunchJob();
    } else {
        placementData.Dispose();
        randomData.Dispose();
        treeIndexes.Dispose();
    }
}

void TreeJobHolder::LaunchJob() {
    job.count = engine::NativeArray<int>(1, engine::Allocator::TempJob, allocations_);
    job.trees = engine::NativeArray<engine::TreeInstance>(placementData.Length(), engine::Allocator::TempJob, allocations_);
    job.placementData = placementData.AsReadOnly();
    job.randomData = randomData.AsReadOnly();
    job.treeIndexes = treeIndexes.AsReadOnly();
    handle = jobs_.Schedule([j = &job] { j->Execute(); });
}

bool TreeJobHolder::IsDone() {
    const bool readbacks = gpuRequestPlacement && gpuRequestPlacement->Done() && gpuRequestRandoms &&
                           gpuRequestRandoms->Done();
    // A launched job is waited for as soon as its readbacks are in: the unpack takes
    // microseconds, and trees then appear in a frame that does not depend on thread timing.
    if (readbacks) handle.Complete();
    return readbacks;
}

void TreeJobHolder::Dispose() {
    // A readback still in flight writes into the arrays: deliver it now, as a canceled one.
    if ((gpuRequestPlacement && !gpuRequestPlacement->Done()) || (gpuRequestRandoms && !gpuRequestRandoms->Done())) {
        // Set before the waits, because the callbacks they deliver test it and would otherwise
        // launch a job on arrays about to be freed.
        canceled = true;
        if (gpuRequestPlacement) gpuRequestPlacement->WaitForCompletion();
        if (gpuRequestRandoms) gpuRequestRandoms->WaitForCompletion();
    }
    // The arrays may go only after the job has finished, as it reads and writes them in the
    // background.
    handle.Complete();
    placementData.Dispose();
    randomData.Dispose();
    treeIndexes.Dispose();
    job.count.Dispose();
    job.trees.Dispose();
    filteredInstances.reset();
    randomResults.reset();
}

}  // namespace rivlo
