#pragma once
// The contracts of the scatter stamps ("spawners"). Every spawner is a modifier (IModifier)
// and an ISpawner, plus one or more of the kind contracts: trees, details, objects. The spawn
// processor calls them tile by tile during a composition, in hierarchy order, a spawner of
// several kinds as tree, then detail, then object.
//
// Distance fields: a spawner that occludes others writes its instances into the tile's masks;
// the processor turns a spawner's own mask into its distance field and, when some spawner below
// needs it (NeedToGenerateSDFForChilden), hands the spawner a copy with SetSDF.
#include <map>
#include <memory>
#include <vector>

#include "terrain/core/modifier.hpp"
#include "terrain/core/tile_dictionary.hpp"

namespace engine {
class RenderTexture;
class TerrainTile;
}  // namespace engine

namespace rivlo {

struct TreeData;
struct DetailData;
struct ObjectData;
class TreeJobHolder;
class DetailJobHolder;
class ObjectJobHolder;
struct TreePrototypeSerializable;
struct DetailPrototypeSerializable;

// tile → the jobs of that tile, in the order spawners queued them.
template <class Job>
using TileJobs = TileDictionary<std::vector<std::unique_ptr<Job>>>;
using TreeJobs = TileJobs<TreeJobHolder>;
using DetailJobs = TileJobs<DetailJobHolder>;
using ObjectJobs = TileJobs<ObjectJobHolder>;
// tile → detail index → the density layers rendered for it, in spawner order.
using DetailResultBuffers = TileDictionary<std::map<int, std::vector<engine::RenderTexture*>>>;

class ISpawner : public virtual IModifier {
public:
    // Keeps a distance to trees (objects) that other spawners placed.
    virtual bool UsesOtherTreeSDF() const { return false; }
    virtual bool UsesOtherObjectSDF() const { return false; }
    // Keeps a distance to what its parent spawner placed.
    virtual bool NeedParentSDF() const { return false; }
    // Some spawner below it needs this spawner's own distance field.
    virtual bool NeedToGenerateSDFForChilden() const { return false; }
    // Hands the spawner its own distance field of tile t; the spawner owns (and releases) it.
    virtual void SetSDF(engine::TerrainTile* t, engine::RenderTexture* rt) { (void)t, (void)rt; }
    // Null when the spawner has no field for this tile.
    virtual engine::RenderTexture* GetSDF(engine::TerrainTile* terrain) = 0;
};

class ITreeModifier : public virtual ISpawner {
public:
    virtual bool NeedTreeClear() const = 0;
    // Paints into td.treeClearMap.
    virtual void ApplyTreeClear(TreeData& td) = 0;
    // Renders the placement for vd's tile; od is that tile's occlusion record.
    virtual void ApplyTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) = 0;
    // After the distance fields exist: height and layer effects, then the tile's tree job.
    virtual void ProcessTreeStamp(TreeData& vd, TreeJobs& jobs, OcclusionData& od) = 0;
    virtual void InqTreePrototypes(std::vector<TreePrototypeSerializable>& prototypes) = 0;
    virtual bool NeedCurvatureMap() const = 0;
    virtual bool NeedFlowMap() const = 0;
    // Its instances keep later spawners away.
    virtual bool OccludesOthers() const = 0;
    // It needs its own distance field (height or layer effects).
    virtual bool NeedSDF() const = 0;
};

class IDetailModifier : public virtual ISpawner {
public:
    virtual bool NeedDetailClear() const = 0;
    virtual void ApplyDetailClear(DetailData& td) = 0;
    // Renders one density layer and adds it to resultBuffers[tile][detail index].
    virtual void ApplyDetailStamp(DetailData& dd, DetailResultBuffers& resultBuffers, OcclusionData& od) = 0;
    virtual void InqDetailPrototypes(std::vector<DetailPrototypeSerializable>& prototypes) = 0;
    virtual bool NeedCurvatureMap() const = 0;
    virtual bool NeedFlowMap() const = 0;
    virtual bool NeedSDF() const = 0;
};

class IObjectModifier : public virtual ISpawner {
public:
    virtual void ApplyObjectStamp(ObjectData& td, ObjectJobs& jobs, OcclusionData& od) = 0;
    virtual void ProcessObjectStamp(ObjectData& td, ObjectJobs& jobs, OcclusionData& od) = 0;
    virtual void ApplyObjectClear(ObjectData& td) = 0;
    virtual bool NeedObjectClear() const = 0;
    virtual bool NeedCurvatureMap() const = 0;
    virtual bool OccludesOthers() const = 0;
    virtual bool NeedSDF() const = 0;
};

}  // namespace rivlo
