#pragma once
// One tree stamp's result for one tile: the two candidate textures (position and weight,
// random values) are read back into native arrays, then a background job turns every texel
// with a positive weight into a tree instance. The holder owns both render textures until their
// readbacks arrive, and every native array until Dispose.
#include <cstdint>
#include <memory>

#include "engine/gpu/readback.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/jobs/job_handle.hpp"
#include "engine/jobs/native_array.hpp"
#include "engine/terrain/terrain_prototypes.hpp"

namespace engine {
class GpuDevice;
class JobSystem;
}  // namespace engine

namespace rivlo {

// One RGBA16F texel as the readback lays it out.
struct Half4 {
    std::uint16_t x = 0, y = 0, z = 0, w = 0;
};

struct UnpackTreeInstanceJob {
    engine::NativeArray<int> count;                   // [0] = instances written
    engine::NativeArray<engine::TreeInstance> trees;  // one slot per texel
    std::span<const Half4> placementData;
    std::span<const Half4> randomData;
    std::span<const int> treeIndexes;

    void Execute();
};

class TreeJobHolder {
public:
    TreeJobHolder(engine::GpuDevice& gpu, engine::JobSystem& jobs, engine::AllocationTracker& allocations);
    ~TreeJobHolder();
    TreeJobHolder(const TreeJobHolder&) = delete;
    TreeJobHolder& operator=(const TreeJobHolder&) = delete;

    UnpackTreeInstanceJob job;
    engine::JobHandle handle;
    engine::NativeArray<Half4> placementData;
    engine::NativeArray<Half4> randomData;
    std::unique_ptr<engine::RenderTexture> filteredInstances;
    std::unique_ptr<engine::RenderTexture> randomResults;
    engine::ReadbackHandle gpuRequestPlacement;
    engine::ReadbackHandle gpuRequestRandoms;
    engine::NativeArray<int> treeIndexes;
    bool canceled = false;

    // Takes both textures and the prototype mapping; reads them back asynchronously, or at once
    // (and launches the job) when `noAsyncReadback`.
    void AddJob(std::unique_ptr<engine::RenderTexture> filtered, std::unique_ptr<engine::RenderTexture> randoms,
                engine::NativeArray<int> indexes, bool noAsyncReadback);
    void LaunchJob();
    // Both readbacks arrived; the job is then waited for, so that done never depends on how
    // fast the workers are.
    bool IsDone();
    // Waits for the job and frees every allocation; safe to call twice.
    void Dispose();
    // Instances the job wrote (valid once IsDone).
    int Count() const { return job.count.IsCreated() ? job.count[0] : 0; }

private:
    void OnReadback(std::unique_ptr<engine::RenderTexture>& own, const std::unique_ptr<engine::RenderTexture>& other);

    engine::GpuDevice& gpu_;
    engine::JobSystem& jobs_;
    engine::AllocationTracker& allocations_;
    bool synchronous_ = false;
};

}  // namespace rivlo
