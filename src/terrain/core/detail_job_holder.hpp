#pragma once
// One detail layer's readback for one tile: the merged density map is read back into a byte
// array, widened to integers by a parallel job and written as the tile's detail layer. The
// holder owns the pooled density map until the readback is in (or until Dispose when it was
// canceled); a canceled holder never writes.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/gpu/readback.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/jobs/native_array.hpp"
#include "engine/scene/object_handle.hpp"

namespace engine {
class GpuDevice;
class JobSystem;
class TerrainTile;
}  // namespace engine

namespace rivlo {

// Widens density bytes to the integers of a detail layer: target[i] = source[i].
struct OrvaneAPISucksJob {
    std::span<const std::uint8_t> source;
    std::span<int> target;
    void Execute(int i) const { target[static_cast<std::size_t>(i)] = source[static_cast<std::size_t>(i)]; }
};

class DetailJobHolder {
public:
    static constexpr int kWidenBatch = 4096;

    DetailJobHolder(engine::TerrainTile& terrain, engine::JobSystem& jobs, engine::AllocationTracker& allocations);
    ~DetailJobHolder();
    DetailJobHolder(const DetailJobHolder&) = delete;
    DetailJobHolder& operator=(const DetailJobHolder&) = delete;

    engine::ReadbackHandle gpuRequest;
    engine::RenderTexture* detailLayer = nullptr;  // pooled, owned until the readback is in
    int detailIndex = -1;
    engine::TerrainTile* terrain = nullptr;
    engine::NativeArray<std::uint8_t> rawData;
    int width = 0;
    int height = 0;
    bool canceled = false;
    // The integer grid every holder writes through (main thread only), row-major.
    static std::vector<int> resultValues;

    // Takes the layer and reads it back; in synchronous mode the layer is written at once.
    void AddJob(engine::RenderTexture* layer, int index, bool noAsyncReadback);
    void OnAsynComplete(const engine::AsyncReadback& request);
    bool IsDone() const { return !gpuRequest || gpuRequest->Done(); }
    // Releases the layer if still held and frees the bytes; safe to call twice.
    void Dispose();

private:
    void ReleaseLayer();
    // Writes resultValues as the layer, unless the tile or its data are gone or the index is −1.
    void WriteLayer();

    engine::GpuDevice& gpu_;
    engine::JobSystem& jobs_;
    engine::AllocationTracker& allocations_;
    engine::ObjectHandle tileObject_;
};

}  // namespace rivlo
