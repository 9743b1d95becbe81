/*
 * Places terrain data in the world, links tiles that lie side by side and keeps a height field
 * collider in step with the data. Enabling a tile prepares its data if needed, subscribes to its
 * changes and matches all tiles again; disabling undoes the subscription and matches the rest
 * without it. Changes in the data arrive through the listener and go on to the collider. Height
 * and normal queries add the tile's position to what the data returns, and normals also read
 * across borders so that shading joins.
 */
#include "engine/terrain/terrain_tile.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/physics/height_field_collider.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void TerrainTile::Reflect(Reflector<TerrainTile>& r) {
    r.Field("terrainData", &TerrainTile::terrainData)
        .Field("leftNeighbor", &TerrainTile::leftNeighbor)
        .Field("rightNeighbor", &TerrainTile::rightNeighbor)
        .Field("topNeighbor", &TerrainTile::topNeighbor)
        .Field("bottomNeighbor", &TerrainTile::bottomNeighbor)
        .Field("autoConnect", &TerrainTile::autoConnect)
        .Field("groupingId", &TerrainTile::groupingId)
        .Field("drawInstanced", &TerrainTile::drawInstanced);
}

// The listener captures this tile, so it must be removed before the tile goes away.
TerrainTile::~TerrainTile() { Unfollow(); }

void TerrainTile::SetNeighbors(TerrainTile* l, TerrainTile* t, TerrainTile* r, TerrainTile* b) {
    leftNeighbor = l;
    topNeighbor = t;
    rightNeighbor = r;
    bottomNeighbor = b;
}

namespace {

// Rebuilds the links of all active tiles from scratch, comparing each with every other. The
// leaving tile is left out by name, so the result does not depend on whether it still reports
// itself as enabled.
void Connect(World& world, const TerrainTile* leaving) {
    std::vector<TerrainTile*> tiles;
    world.FindObjectsOfType(tiles);
    std::erase_if(tiles, [&](TerrainTile* t) { return t == leaving || !t->isActiveAndEnabled() || !t->terrainData; });
    for (TerrainTile* t : tiles) {
        TerrainTile* found[4] = {nullptr, nullptr, nullptr, nullptr};
        if (t->autoConnect) {
            const Vector3 p = t->GetPosition(), s = t->terrainData->size;
            // The tolerance grows with the tile: for 1000 m tiles, corners may be up to 0.1 m
            // apart.
            const float eps = 1e-4f * std::max(s.x, s.z);
            // left, right, top, bottom: where the neighbour's corner sits.
            const Vector3 want[4] = {{p.x - s.x, 0, p.z}, {p.x + s.x, 0, p.z}, {p.x, 0, p.z + s.z}, {p.x, 0, p.z - s.z}};
            for (TerrainTile* o : tiles) {
                // Both tiles must want automatic links and share a grouping id, which keeps the
                // links mutual.
                if (o == t || !o->autoConnect || o->groupingId != t->groupingId) continue;
                const Vector3 q = o->GetPosition(), os = o->terrainData->size;
                if (std::abs(os.x - s.x) > eps || std::abs(os.z - s.z) > eps) continue;
                for (int side = 0; side < 4; ++side)
                    if (!found[side] && std::abs(q.x - want[side].x) <= eps && std::abs(q.z - want[side].z) <= eps)
                        found[side] = o;
            }
        }
        // Also reached with four nulls when autoConnect is off, which clears links left from an
        // earlier pass.
        t->SetConnected(found);
    }
}

}  // namespace

void TerrainTile::ConnectTiles(World& world) { Connect(world, nullptr); }

void TerrainTile::SetConnected(TerrainTile* const (&tiles)[4]) { std::copy(tiles, tiles + 4, connected_); }

Vector3 TerrainTile::GetPosition() const { return transform().position(); }

Bounds TerrainTile::worldBounds() const {
    if (!terrainData) return Bounds();
    Bounds b = terrainData->bounds();
    b.center += GetPosition();
    return b;
}

Vector3 TerrainTile::VertexPosition(int x, int z) const {
    if (!terrainData) return GetPosition();
    // size × (i / (r − 1)): the last vertex lands exactly on the next tile's corner.
    const Vector3 s = terrainData->size;
    const Vector3 p = GetPosition();
    const float last = static_cast<float>(terrainData->heightmapResolution - 1);
    return {p.x + s.x * (static_cast<float>(x) / last), p.y + terrainData->GetHeight(x, z),
            p.z + s.z * (static_cast<float>(z) / last)};
}

// Returns a world height, or 0 without data. A tile at x = 100 that is 50 m wide turns world x 125
// into 0.5.
float TerrainTile::SampleHeight(Vector3 worldPosition) const {
    if (!terrainData) return 0;
    const Vector3 p = GetPosition(), s = terrainData->size;
    return p.y + terrainData->GetInterpolatedHeight((worldPosition.x - p.x) / s.x, (worldPosition.z - p.z) / s.z);
}

// Needs terrainData; callers check it first.
float TerrainTile::WorldVertexHeight(int x, int z) const {
    return GetPosition().y + terrainData->GetHeight(x, z);
}

// Expects x and z inside the grid and terrainData to be set. Slopes come from the heights on
// either side of the vertex: heights 2 and 4 with a step of 1 give slope 1, so the normal leans
// towards −x.
Vector3 TerrainTile::VertexNormal(int x, int z) const {
    const int r = terrainData->heightmapResolution;
    const Vector3 scale = terrainData->heightmapScale();
    // The height beside a vertex, across the border when a neighbour of the same resolution
    // is there (its vertex 1 or r − 2 lies one step beyond our border vertex).
    auto height = [&](int ix, int iz) -> std::optional<float> {
        if (ix >= 0 && iz >= 0 && ix < r && iz < r) return WorldVertexHeight(ix, iz);
        const TerrainTile* n = nullptr;
        int nx = ix, nz = iz;
        // Only one index may leave the grid at a time; a point diagonally past a corner has no
        // height.
        if (ix < 0 && iz >= 0 && iz < r) n = left(), nx = r - 2;
        else if (ix >= r && iz >= 0 && iz < r) n = right(), nx = 1;
        else if (iz < 0 && ix >= 0 && ix < r) n = bottom(), nz = r - 2;
        else if (iz >= r && ix >= 0 && ix < r) n = top(), nz = 1;
        if (!n || !n->terrainData || n->terrainData->heightmapResolution != r) return std::nullopt;
        return n->WorldVertexHeight(nx, nz);
    };
    // Uses both sides where they exist. On an open border it falls back to the one side it has,
    // over a single step instead of two.
    auto slope = [&](std::optional<float> lo, std::optional<float> mid, std::optional<float> hi, float step) {
        if (lo && hi) return (*hi - *lo) / (2 * step);
        if (hi) return (*hi - *mid) / step;
        if (lo) return (*mid - *lo) / step;
        return 0.0f;
    };
    const auto mid = height(x, z);
    const float dx = slope(height(x - 1, z), mid, height(x + 1, z), scale.x);
    const float dz = slope(height(x, z - 1), mid, height(x, z + 1), scale.z);
    return Vector3(-dx, 1, -dz).Normalized();
}

// Blends the normals of the four vertices around the point, with u and v clamped to the tile.
Vector3 TerrainTile::GetInterpolatedNormal(float u, float v) const {
    if (!terrainData) return Vector3::Up();
    const int last = terrainData->heightmapResolution - 1;
    const float gx = ClampUnit(u) * static_cast<float>(last);
    const float gz = ClampUnit(v) * static_cast<float>(last);
    // Stops at the last cell so that x0 + 1 stays on the grid: with 33 vertices, u = 1 gives x0 =
    // 31 and fx = 1.
    const int x0 = std::min(static_cast<int>(gx), last - 1), z0 = std::min(static_cast<int>(gz), last - 1);
    const float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
    const Vector3 bottom = Lerp(VertexNormal(x0, z0), VertexNormal(x0 + 1, z0), fx);
    const Vector3 top = Lerp(VertexNormal(x0, z0 + 1), VertexNormal(x0 + 1, z0 + 1), fx);
    // Blending unit vectors shortens them, so the length is restored.
    return Lerp(bottom, top, fz).Normalized();
}

Vector3 TerrainTile::SampleNormal(Vector3 worldPosition) const {
    if (!terrainData) return Vector3::Up();
    const Vector3 p = GetPosition(), s = terrainData->size;
    return GetInterpolatedNormal((worldPosition.x - p.x) / s.x, (worldPosition.z - p.z) / s.z);
}

// --- lifecycle -------------------------------------------------------------------------------

void TerrainTile::OnCreate() {
    if (terrainData)
        terrainData->Prepare(log(), sceneObject().path() + ": TerrainTile", world().assets().root(), GetPosition());
}

void TerrainTile::OnEnable() {
    // Covers data that was assigned after OnCreate had run.
    if (terrainData && !terrainData->prepared())
        terrainData->Prepare(log(), sceneObject().path() + ": TerrainTile", world().assets().root(), GetPosition());
    Follow();
    Connect(world(), nullptr);
}

// A collider that was missing when the tile was enabled gets its heights here, as the earlier push
// skipped it silently.
void TerrainTile::OnStart() { RefreshCollider(); }

void TerrainTile::OnDisable() {
    Unfollow();
    Connect(world(), this);
    // The pass above leaves this tile out, so its own links have to be cleared here.
    std::fill(connected_, connected_ + 4, nullptr);
}

void TerrainTile::Follow() {
    // Dropping the old subscription first means repeated calls leave just one listener.
    Unfollow();
    if (!terrainData) return;
    // Remembers which data holds the listener, so Unfollow reaches the right object even after
    // terrainData is replaced.
    followed_ = terrainData;
    listener_ = followed_->AddSyncListener([this](TerrainSyncKind kind) {
        PushToCollider(kind == TerrainSyncKind::Heights, kind == TerrainSyncKind::Holes);
    });
    RefreshCollider();
}

void TerrainTile::Unfollow() {
    if (followed_) followed_->RemoveSyncListener(listener_);
    followed_.reset();
    listener_ = 0;
}

void TerrainTile::RefreshCollider() { PushToCollider(true, true); }

// Size and height scale are sent on every call, while the larger arrays go only when asked for.
// Without a collider or data nothing happens.
void TerrainTile::PushToCollider(bool heights, bool holes) {
    HeightFieldCollider* collider = GetComponent<HeightFieldCollider>();
    if (!collider || !terrainData) return;
    const TerrainData& d = *terrainData;
    collider->size = {d.size.x, d.size.z};
    collider->heightScale = 2 * d.size.y;  // a texel value of 0.5 is the top of the range
    // A different resolution forces the heights through even when only another kind of change was
    // reported.
    if (heights || collider->resolution != d.heightmapResolution) collider->SetHeights(d.heightmapResolution, d.heightCodes());
    if (holes || heights) collider->SetHoles(d.holeMask());
}

}  // namespace engine
