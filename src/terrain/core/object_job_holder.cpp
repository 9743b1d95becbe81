/*
 * Starts the readback of a stamp's three candidate textures into arrays it owns and tells when
 * they have arrived. The constructor allocates and requests, IsDone polls, and Dispose waits for
 * what is pending before it frees the arrays. The destructor runs Dispose, so a holder dropped
 * early keeps that order too.
 */
#include "terrain/core/object_job_holder.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

namespace {

engine::ReadbackHandle ReadInto(engine::GpuDevice& gpu, engine::NativeArray<Half4>& data, const engine::Texture& t,
                                engine::AllocationTracker& allocations, bool now) {
    // The array must exist before the request, which writes into it, and must outlive it, possibly
    // over several frames.
    data = engine::NativeArray<Half4>(t.Width() * t.Height(), engine::Allocator::Persistent, allocations);
    engine::ReadbackHandle h = gpu.RequestReadbackIntoNativeArray(data, t);
    if (now) h->WaitForCompletion();
    return h;
}

}  // namespace

ObjectJobHolder::ObjectJobHolder(ObjectStamp& s, engine::TerrainTile& tile, engine::NativeArray<std::uint32_t> indexes,
                                 const ObjectStamp::ReturnData& data, bool noAsyncReadback)
    : stamp(&s), stampObject(s.sceneObject().handle()), objectIndexes(std::move(indexes)), buffer(data),
      gpu_(tile.world().gpu()) {
    engine::AllocationTracker& allocations = tile.world().allocations();
    // The textures are copied when requested; synchronous mode delivers them at once.
    gpuRequestPlacement = ReadInto(gpu_, positionWeightData, *data.positionWeight, allocations, noAsyncReadback);
    // The rotationIndex texture carries just the quaternion; the template index travels in w of
    // the scale texture.
    gpuRequestRotation = ReadInto(gpu_, rotationData, *data.rotationIndex, allocations, noAsyncReadback);
    gpuRequestScale = ReadInto(gpu_, scaleIndexData, *data.scale, allocations, noAsyncReadback);
}

ObjectJobHolder::~ObjectJobHolder() { Dispose(); }

bool ObjectJobHolder::IsDone() const {
    // An empty handle counts as finished.
    for (const auto& r : {gpuRequestPlacement, gpuRequestRotation, gpuRequestScale})
        if (r && !r->Done()) return false;
    return true;
}

void ObjectJobHolder::Dispose() {
    // A readback still in flight writes into the arrays: deliver it now.
    for (const auto& r : {gpuRequestPlacement, gpuRequestRotation, gpuRequestScale})
        if (r && !r->Done()) r->WaitForCompletion();
    positionWeightData.Dispose();
    rotationData.Dispose();
    scaleIndexData.Dispose();
    objectIndexes.Dispose();
    // Drops the texture pointers without releasing them; ObjectStamp::Dispose does that.
    buffer = {};
}

}  // namespace rivlo
