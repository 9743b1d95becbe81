// Tree completion of the spawn processor: a tile's trees are replaced in one step by the union
// of its jobs' instances, in the order the spawners queued them, once every job of the tile is
// done. Canceled jobs are disposed as soon as their readbacks are in, and never write.
#include <algorithm>

#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/spawn_processor.hpp"
#include "terrain/core/tree_job_holder.hpp"

namespace rivlo {

void SpawnProcessor::ApplyTrees() {
    finishedTrees.clear();
    for (auto& [tile, jobs] : treeJobHolders)
        std::erase_if(jobs, [](std::unique_ptr<TreeJobHolder>& j) {
            if (!j->canceled || !j->IsDone()) return false;
            j->Dispose();
            return true;
        });
    for (auto& [tile, jobs] : treeJobHolders) {
        if (jobs.empty()) {
            finishedTrees.push_back(tile);
            continue;
        }
        if (!std::all_of(jobs.begin(), jobs.end(), [](std::unique_ptr<TreeJobHolder>& j) { return j->IsDone(); }))
            continue;
        std::size_t total = 0;
        for (auto& j : jobs) {
            j->handle.Complete();
            total += static_cast<std::size_t>(j->Count());
        }
        std::vector<engine::TreeInstance> instances;
        instances.reserve(total);
        for (auto& j : jobs) {
            const int n = j->Count();
            for (int i = 0; i < n; ++i) instances.push_back(j->job.trees[i]);
            j->Dispose();
        }
        jobs.clear();
        if (tile->terrainData) {
            tile->terrainData->SetTreeInstances(std::move(instances), false);
            if (std::find(treeTiles_.begin(), treeTiles_.end(), tile) == treeTiles_.end()) treeTiles_.push_back(tile);
        }
        finishedTrees.push_back(tile);
    }
    for (engine::TerrainTile* t : finishedTrees) treeJobHolders.Remove(t);
    finishedTrees.clear();
}

}  // namespace rivlo
