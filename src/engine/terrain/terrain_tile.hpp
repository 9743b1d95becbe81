#pragma once
// A terrain tile in the world: its data (maps, layers, trees, details) placed at the object's
// position. Tiles are unrotated and unscaled; the object's world position is the tile's −x, −z
// corner at height 0 of its range.
//
// Neighbours: left (−x), right (+x), top (+z), bottom (−z). A side set in the scene (or in code)
// keeps its tile; with autoConnect the other sides are found among the enabled tiles of the
// world with the same groupingId and size whose corner lies one tile away on that side.
//
// The data is followed from the moment the tile is enabled: give a tile new data while it is
// disabled (or disable and enable it again).
//
// A HeightFieldCollider on the same object follows the tile: it is set up when the tile is
// enabled and refreshed whenever the tile's CPU heights or holes change (a copy with sync,
// SyncHeightmap, SyncTexture of the holes, or a direct edit).
#include <memory>

#include "engine/core/bounds.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/terrain/terrain_data.hpp"

namespace engine {

class World;

class TerrainTile : public Component {
public:
    static constexpr const char* kTypeName = "TerrainTile";
    static constexpr const char* kDescription = "A terrain tile: height, alpha, hole and detail maps, layers and trees over a square.";

    std::shared_ptr<TerrainData> terrainData;  // may be missing: the tile is then not usable
    TerrainTile* leftNeighbor = nullptr;
    TerrainTile* rightNeighbor = nullptr;
    TerrainTile* topNeighbor = nullptr;
    TerrainTile* bottomNeighbor = nullptr;
    bool autoConnect = true;
    int groupingId = 0;
    bool drawInstanced = false;  // draw through instancing; no effect without a renderer

    TerrainTile() = default;
    explicit TerrainTile(std::shared_ptr<TerrainData> data) : terrainData(std::move(data)) {}
    ~TerrainTile() override;

    static void Reflect(Reflector<TerrainTile>& r);

    // The neighbours in effect: the set ones, else the connected ones.
    TerrainTile* left() const { return leftNeighbor ? leftNeighbor : connected_[0]; }
    TerrainTile* right() const { return rightNeighbor ? rightNeighbor : connected_[1]; }
    TerrainTile* top() const { return topNeighbor ? topNeighbor : connected_[2]; }
    TerrainTile* bottom() const { return bottomNeighbor ? bottomNeighbor : connected_[3]; }
    void SetNeighbors(TerrainTile* left, TerrainTile* top, TerrainTile* right, TerrainTile* bottom);
    // Finds the neighbours of every enabled tile of the world that auto-connects. Tiles call it
    // when they are enabled or disabled.
    static void ConnectTiles(World& world);

    // World position of the −x, −z corner.
    Vector3 GetPosition() const;
    // World box: centre (x + sx/2, y + sy/2, z + sz/2), extents half the size.
    Bounds worldBounds() const;
    // World-space height of the surface under a point (bilinear between the four vertices
    // around it; points outside the tile read its edge). 0 without data.
    float SampleHeight(Vector3 worldPosition) const;
    // Unit surface normal under a point: vertex normals from central differences (across the
    // border into a neighbour with the same resolution), interpolated bilinearly.
    Vector3 SampleNormal(Vector3 worldPosition) const;
    // The same at normalised tile coordinates (0 … 1 across the tile in x and z).
    Vector3 GetInterpolatedNormal(float u, float v) const;
    // World position of height-map vertex (x, z).
    Vector3 VertexPosition(int x, int z) const;

    // The auto-connected neighbours, left, right, top, bottom (set by ConnectTiles).
    void SetConnected(TerrainTile* const (&tiles)[4]);

    // Pushes the current heights and holes to a HeightFieldCollider on the object, if any.
    void RefreshCollider();

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    float WorldVertexHeight(int x, int z) const;  // x, z may be −1 or resolution: a neighbour's
    Vector3 VertexNormal(int x, int z) const;
    void Follow();
    void Unfollow();
    void PushToCollider(bool heights, bool holes);

    TerrainTile* connected_[4] = {nullptr, nullptr, nullptr, nullptr};
    std::shared_ptr<TerrainData> followed_;
    int listener_ = 0;
};

}  // namespace engine
