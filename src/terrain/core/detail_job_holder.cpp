/*
 * Carries one density map from a pooled texture into a tile's detail layer. AddJob either copies
 * the texture's bytes at once or starts a readback whose callback, OnAsynComplete, widens them in
 * a parallel job. Both paths then fill the shared resultValues, release the texture and call
 * WriteLayer within the same call, so no other holder can overwrite the grid in between.
 */
#include "terrain/core/detail_job_holder.hpp"

#include <algorithm>

#include "engine/gpu/gpu_device.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

std::vector<int> DetailJobHolder::resultValues;

DetailJobHolder::DetailJobHolder(engine::TerrainTile& tile, engine::JobSystem& jobs, engine::AllocationTracker& allocations)
    : terrain(&tile), gpu_(tile.world().gpu()), jobs_(jobs), allocations_(allocations), tileObject_(tile.sceneObject().handle()) {}

DetailJobHolder::~DetailJobHolder() { Dispose(); }

void DetailJobHolder::AddJob(engine::RenderTexture* layer, int index, bool noAsyncReadback) {
    detailLayer = layer;
    detailIndex = index;
    width = layer->Width();
    height = layer->Height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (noAsyncReadback) {
        // The texture's bytes are the density bytes (R8), read at once.
        if (resultValues.size() != count) resultValues.assign(count, 0);
        // The span views the layer's own bytes, so they are copied out before ReleaseLayer gives
        // the texture back.
        const std::span<const std::byte> bytes = layer->Bytes();
        for (std::size_t i = 0; i < count && i < bytes.size(); ++i) resultValues[i] = static_cast<int>(bytes[i]);
        ReleaseLayer();
        WriteLayer();
        return;
    }
    // The array outlives this call: the readback fills it later, and the callback or Dispose frees
    // it.
    rawData = engine::NativeArray<std::uint8_t>(static_cast<int>(count), engine::Allocator::Persistent, allocations_);
    gpuRequest = gpu_.RequestReadbackIntoNativeArray(rawData, *layer, [this](const engine::AsyncReadback& r) { OnAsynComplete(r); });
}

void DetailJobHolder::OnAsynComplete(const engine::AsyncReadback& request) {
    // Nothing is written here, and the layer stays held until Dispose releases it.
    if (canceled || request.HasError()) {
        rawData.Dispose();
        return;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (resultValues.size() != count) resultValues.assign(count, 0);
    engine::NativeArray<int> widened(static_cast<int>(count), engine::Allocator::TempJob, allocations_,
                                     engine::NativeArrayOptions::UninitializedMemory);
    const OrvaneAPISucksJob job{rawData.AsReadOnly(), widened.AsSpan()};
    // Complete blocks until every index is widened, so the copy below sees finished values. A
    // 512×512 layer has 262144 values and runs as 64 batches of 4096.
    jobs_.ScheduleParallelFor(static_cast<int>(count), kWidenBatch, [job](int i) { job.Execute(i); }).Complete();
    std::copy(widened.AsReadOnly().begin(), widened.AsReadOnly().end(), resultValues.begin());
    widened.Dispose();
    rawData.Dispose();
    ReleaseLayer();
    WriteLayer();
}

void DetailJobHolder::WriteLayer() {
    // A prototype the tile does not list (index −1) has no layer to write.
    if (detailIndex < 0 || !tileObject_.Get()) return;
    if (!terrain->terrainData) return;
    terrain->terrainData->SetDetailLayer(0, 0, detailIndex, resultValues, width);
}

void DetailJobHolder::ReleaseLayer() {
    if (!detailLayer) return;
    // The active target is unbound first, so the pool does not get back a texture that is still
    // bound.
    gpu_.SetActive(nullptr);
    gpu_.ReleaseTemporary(detailLayer);
    detailLayer = nullptr;
}

void DetailJobHolder::Dispose() {
    if (gpuRequest && !gpuRequest->Done()) {
        // Set before the wait, so that a callback arriving during it takes the early return and
        // writes nothing.
        canceled = true;
        gpuRequest->WaitForCompletion();
    }
    rawData.Dispose();
    ReleaseLayer();
}

}  // namespace rivlo
