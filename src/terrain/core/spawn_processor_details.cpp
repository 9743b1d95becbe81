// Detail and object completion of the spawn processor: the merge of each tile's density layers
// into one detail job per prototype, and the per-frame bookkeeping of the jobs.
#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/log.hpp"
#include "engine/gpu/half.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/material.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/detail_job_holder.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/scatter_kernels.hpp"
#include "terrain/core/object_job_holder.hpp"
#include "terrain/core/object_stamp.hpp"
#include "terrain/core/spawn_processor.hpp"

namespace rivlo {

namespace {

// Disposes and removes every done holder; tiles left without holders leave the dictionary.
template <class Jobs>
void DrainDone(Jobs& jobs, std::vector<engine::TerrainTile*>& finished) {
    // The list serves as scratch for tiles that ran empty. Removal waits until the loop has ended,
    // because taking entries out of the dictionary while iterating over it would disturb the
    // iteration.
    finished.clear();
    for (auto& [tile, list] : jobs) {
        std::erase_if(list, [](auto& j) {
            // A canceled job also stays until its readback is in, so its buffers are not disposed
            // while still being written.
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

// Works in two steps per tile: the first reduces the textures of each prototype index to one, the
// second turns that one into a readback job. The device takes back the inputs as soon as they have
// been merged.
void SpawnProcessor::AddDetailJobs(DataCache& dataCache, DetailResultBuffers& resultBuffers) {
    (void)dataCache;
    std::unique_ptr<engine::Material> mat;
    for (auto& [tile, layers] : resultBuffers) {
        engine::World& world = tile->world();
        engine::GpuDevice& gpu = world.gpu();
        for (auto& [index, textures] : layers) {
            if (textures.size() < 2) continue;
            // Created on the first real merge and reused for the later ones, so a composition
            // without overlapping detail stamps never needs the material.
            if (!mat) {
                EnsureScatterKernels(gpu);
                mat = gpu.CreateMaterial(kCombineDetailShader);
            }
            // Two targets are needed because a pass cannot read the texture it is drawing into.
            engine::RenderTexture* a = gpu.GetTemporary(textures[0]->Desc(), "Geoloom::GenerateDetails");
            engine::RenderTexture* b = gpu.GetTemporary(textures[0]->Desc(), "Geoloom::GenerateDetails");
            gpu.Blit(*textures[0], *a);
            gpu.ReleaseTemporary(textures[0]);
            engine::RenderTexture *src = a, *dst = b;
            // Merges by swapping the targets. With three textures, the first is copied to a; i = 1
            // merges a with the second into b and swaps; i = 2 merges b with the third into a. The
            // last round does not swap, so dst holds the result and src is the spare that gets
            // released below.
            for (std::size_t i = 1; i < textures.size(); ++i) {
                mat->SetTexture("_Merge", textures[i]);
                gpu.Blit(src, *dst, *mat);
                // The target and the merged input are done with at this point; unsetting the
                // active target comes before the release.
                gpu.SetActive(nullptr);
                gpu.ReleaseTemporary(textures[i]);
                if (i + 1 < textures.size()) std::swap(src, dst);
            }
            textures.assign(1, dst);
            gpu.SetActive(nullptr);
            gpu.ReleaseTemporary(src);
        }
        for (auto& [index, textures] : layers) {
            // After the first step a list with another length can only be an empty one, for which
            // there is no texture to read back.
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
            // The merged texture goes to the job and is not released here. The flag chooses
            // between an asynchronous readback and one finished at once.
            job->AddJob(textures[0], index, Geoloom::noAsyncReadback);
            detailJobHolders[tile].push_back(std::move(job));
        }
    }
    // The textures have been released or passed to jobs by now, so only the bookkeeping is
    // dropped.
    resultBuffers.Clear();
}

void SpawnProcessor::ApplyDetails() {
    // The layers were written by the completions; canceled and finished jobs are disposed.
    DrainDone(detailJobHolders, finishedDetails);
}

void SpawnProcessor::ApplyObjects() {
    finishedObjects.clear();
    const bool budgeted = !Geoloom::noAsyncReadback;
    // Counted across tiles and jobs, so the limit holds for the whole frame and not per tile.
    int placed = 0;
    bool outOfBudget = false;
    for (auto& [tile, list] : objectJobHolders) {
        for (auto it = list.begin(); it != list.end() && !outOfBudget;) {
            ObjectJobHolder& job = **it;
            if (!job.IsDone()) {
                ++it;
                continue;
            }
            // Tested only after IsDone, so a dropped job is not disposed in the middle of its
            // readback. A stamp that has been destroyed since, or a tile without terrain data,
            // leaves nothing to place into.
            if (job.canceled || !job.stampObject.Get() || !tile->terrainData) {
                job.Dispose();
                it = list.erase(it);
                continue;
            }
            outOfBudget = PlaceObjects(*tile, job, budgeted, placed);
            // The unfinished job stays at its place in the list, and its saved unpack index lets
            // the next frame go on from there.
            if (outOfBudget) break;
            job.Dispose();
            it = list.erase(it);
        }
        // A job that ran out of budget is still in its list, so its tile is not removed here.
        if (list.empty()) finishedObjects.push_back(tile);
        if (outOfBudget) break;
    }
    for (engine::TerrainTile* t : finishedObjects) objectJobHolders.Remove(t);
    finishedObjects.clear();
    if (objectJobHolders.empty()) ClearPools();
}

// Walks the unpacked texels, each of which describes at most one object: position and weight,
// rotation, then scale and template index. The caller has checked that the stamp and the terrain
// data exist.
bool SpawnProcessor::PlaceObjects(engine::TerrainTile& tile, ObjectJobHolder& job, bool budgeted, int& placed) {
    ObjectStamp& stamp = *job.stamp;
    const engine::Vector3 size = tile.terrainData->size;
    const engine::Vector3 origin = tile.GetPosition();
    const int templates = static_cast<int>(stamp.prototypes.size());
    const std::span<const Half4> pos = job.positionWeightData.AsReadOnly();
    const std::span<const Half4> rot = job.rotationData.AsReadOnly();
    const std::span<const Half4> scl = job.scaleIndexData.AsReadOnly();
    // The shortest of the three arrays sets the limit, so no index runs past the end of another.
    const int texels = static_cast<int>(std::min({pos.size(), rot.size(), scl.size()}));
    for (int i = job.unpackIndex; i < texels; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const float w = engine::HalfToFloat(pos[k].w);
        // Zero weight means no object at this texel; written this way, the test rejects NaN as
        // well.
        if (!(w > 0)) continue;
        const float index = engine::HalfToFloat(scl[k].w);
        // The negated comparison catches NaN along with negative values before the cast to an
        // index. With 3 templates, 2 passes and 3 is reported.
        if (!(index >= 0) || index >= static_cast<float>(templates)) {
            char number[32];
            const auto end = std::to_chars(number, number + sizeof number, index).ptr;
            // to_chars writes no terminating zero, so the string is built from the range it
            // filled.
            tile.world().log().Error("Index out of range " + std::string(number, end) + " of " + std::to_string(templates));
            continue;
        }
        const std::shared_ptr<engine::Template>& prototype = stamp.prototypes[static_cast<std::size_t>(index)];
        if (!prototype) continue;
        engine::SceneObject* o = Spawn(&tile, *prototype, stamp.FindParentObject(&tile), stamp.spawnAsTemplate);
        if (!o) continue;
        // Positions are stored as fractions of the tile: on a tile 1000 wide, x = 0.25 lands 250
        // beyond the tile's origin.
        const engine::Vector3 p{origin.x + size.x * engine::HalfToFloat(pos[k].x), origin.y + size.y * engine::HalfToFloat(pos[k].y),
                                origin.z + size.z * engine::HalfToFloat(pos[k].z)};
        const engine::Quaternion q{engine::HalfToFloat(rot[k].x), engine::HalfToFloat(rot[k].y), engine::HalfToFloat(rot[k].z),
                                   engine::HalfToFloat(rot[k].w)};
        o->transform().SetPositionAndRotation(p, q);
        o->transform().SetLocalScale({engine::HalfToFloat(scl[k].x), engine::HalfToFloat(scl[k].y), engine::HalfToFloat(scl[k].z)});
        o->SetHideFlags(stamp.hideInHierarchy ? engine::HideFlags::Hidden : engine::HideFlags::None);
        stamp.spawnedInstances.push_back({&tile, o->handle()});
        ++placed;
        // Stops right after object number 1501. Saving i + 1 keeps the object just placed from
        // being placed again. If it was the last texel, the next call finds nothing left and
        // returns false, and the job is then disposed.
        if (budgeted && placed > kObjectsPerFrame - 1) {
            job.unpackIndex = i + 1;
            return true;
        }
    }
    job.unpackIndex = texels;
    return false;
}

}  // namespace rivlo
