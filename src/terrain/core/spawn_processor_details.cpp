// Detail and object completion of the spawn processor. The detail and object scatters replace
// these with their own work; until then canceled or finished holders are disposed and the
// merged detail buffers are released.
#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/detail_job_holder.hpp"
#include "terrain/core/object_job_holder.hpp"
#include "terrain/core/spawn_processor.hpp"

namespace rivlo {

namespace {

// Disposes and removes every done holder; tiles left without holders leave the dictionary.
template <class Jobs>
void DrainDone(Jobs& jobs, std::vector<engine::TerrainTile*>& finished) {
    finished.clear();
    for (auto& [tile, list] : jobs) {
        std::erase_if(list, [](auto& j) {
            if (!j->IsDone()) return false;
            j->Dispose();
            return true;
        });
        if (list.empty()) finished.push_back(tile);
    }
    for (engine::TerrainTile* t : finished) jobs.Remove(t);
    finished.clear();
}

}  // namespace

void SpawnProcessor::AddDetailJobs(DataCache& dataCache, DetailResultBuffers& resultBuffers) {
    (void)dataCache;
    for (auto& [tile, layers] : resultBuffers)
        for (auto& [index, textures] : layers)
            for (engine::RenderTexture* t : textures) tile->world().gpu().ReleaseTemporary(t);
    resultBuffers.Clear();
}

void SpawnProcessor::ApplyDetails() { DrainDone(detailJobHolders, finishedDetails); }

void SpawnProcessor::ApplyObjects() {
    DrainDone(objectJobHolders, finishedObjects);
    if (objectJobHolders.empty()) ClearPools();
}

}  // namespace rivlo
