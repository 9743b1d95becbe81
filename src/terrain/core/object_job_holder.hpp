#pragma once
// One object stamp's result for one tile: its three candidate textures read back into native
// arrays (in synchronous mode, copied at once). The spawn processor unpacks them into objects
// over one or more frames, resuming at unpackIndex. The render textures stay the stamp's.
#include <cstdint>

#include "engine/gpu/readback.hpp"
#include "engine/jobs/native_array.hpp"
#include "terrain/core/object_stamp.hpp"
#include "terrain/core/tree_job_holder.hpp"

namespace rivlo {

class ObjectJobHolder {
public:
    ObjectJobHolder(ObjectStamp& stamp, engine::TerrainTile& tile, engine::NativeArray<std::uint32_t> objectIndexes,
                    const ObjectStamp::ReturnData& buffer, bool noAsyncReadback);
    ~ObjectJobHolder();
    ObjectJobHolder(const ObjectJobHolder&) = delete;
    ObjectJobHolder& operator=(const ObjectJobHolder&) = delete;

    ObjectStamp* stamp = nullptr;
    engine::ObjectHandle stampObject;  // the stamp's object, to tell a destroyed stamp
    engine::NativeArray<Half4> positionWeightData;
    engine::NativeArray<Half4> rotationData;
    engine::NativeArray<Half4> scaleIndexData;
    engine::ReadbackHandle gpuRequestPlacement;
    engine::ReadbackHandle gpuRequestRotation;
    engine::ReadbackHandle gpuRequestScale;
    engine::NativeArray<std::uint32_t> objectIndexes;
    ObjectStamp::ReturnData buffer;
    int unpackIndex = 0;
    bool canceled = false;

    // All three readbacks are in.
    bool IsDone() const;
    // Waits for readbacks in flight and frees every array; safe to call twice.
    void Dispose();
    int TexelCount() const { return positionWeightData.Length(); }

private:
    engine::GpuDevice& gpu_;
};

}  // namespace rivlo
