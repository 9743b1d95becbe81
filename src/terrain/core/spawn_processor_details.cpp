// Detail and object completion of the spawn processor: the merge of each tile's density layers
// into one detail job per prototype, and the per-frame bookkeeping of the jobs.
#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/material.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/detail_job_holder.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/scatter_kernels.hpp"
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
    std::unique_ptr<engine::Material> mat;
    for (auto& [tile, layers] : resultBuffers) {
        engine::World& world = tile->world();
        engine::GpuDevice& gpu = world.gpu();
        for (auto& [index, textures] : layers) {
            if (textures.size() < 2) continue;
            if (!mat) {
                EnsureScatterKernels(gpu);
                mat = gpu.CreateMaterial(kCombineDetailShader);
            }
            engine::RenderTexture* a = gpu.GetTemporary(textures[0]->Desc(), "Geoloom::GenerateDetails");
            engine::RenderTexture* b = gpu.GetTemporary(textures[0]->Desc(), "Geoloom::GenerateDetails");
            gpu.Blit(*textures[0], *a);
            gpu.ReleaseTemporary(textures[0]);
            engine::RenderTexture *src = a, *dst = b;
            for (std::size_t i = 1; i < textures.size(); ++i) {
                mat->SetTexture("_Merge", textures[i]);
                gpu.Blit(src, *dst, *mat);
                gpu.SetActive(nullptr);
                gpu.ReleaseTemporary(textures[i]);
                if (i + 1 < textures.size()) std::swap(src, dst);
            }
            textures.assign(1, dst);
            gpu.SetActive(nullptr);
            gpu.ReleaseTemporary(src);
        }
        for (auto& [index, textures] : layers) {
            if (textures.size() != 1) {
                world.log().Error("Detail channels have not been merged, memory will be leaked");
                continue;
            }
            // A prototype the tile does not list has no layer to fill: its buffer is released
            // and no readback is made.
            if (index < 0) {
                gpu.ReleaseTemporary(textures[0]);
                continue;
            }
            auto job = std::make_unique<DetailJobHolder>(*tile, world.jobs(), world.allocations());
            job->AddJob(textures[0], index, Geoloom::noAsyncReadback);
            detailJobHolders[tile].push_back(std::move(job));
        }
    }
    resultBuffers.Clear();
}

void SpawnProcessor::ApplyDetails() {
    // The layers were written by the completions; canceled and finished jobs are disposed.
    DrainDone(detailJobHolders, finishedDetails);
}

void SpawnProcessor::ApplyObjects() {
    DrainDone(objectJobHolders, finishedObjects);
    if (objectJobHolders.empty()) ClearPools();
}

}  // namespace rivlo
