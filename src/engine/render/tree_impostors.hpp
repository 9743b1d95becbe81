#pragma once
// Trees far from the camera drawn as impostors: each tree as two crossed upright quads (both
// faces) and a level quad on its top facing up (seen only from above the tree, where the
// upright quads would be thin lines; from below it is culled), textured with pictures of its prototype, so that a far
// tree costs kImpostorTriangles triangles instead of its mesh's hundreds. A prototype's picture
// is one texture: the tree seen from the side (looking along +z) on its left half, from above
// on its right half, both framing the box ImpostorFrameOf gives; a renderer draws the pictures.
// The quads are scaled and turned as the tree's mesh would be.
#include <span>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

class TerrainTile;

inline constexpr int kImpostorTriangles = 10;

// The part of a prototype's own space its picture frames: `width` across x and z about
// `center`, from `bottom` to `top` in y.
struct ImpostorFrame {
    Vector3 center;
    float width = 1;
    float bottom = 0, top = 1;
};
ImpostorFrame ImpostorFrameOf(const Mesh& prototype);

// Fills `mesh` with the impostors of the tile's trees at the given places in its list,
// tile-local, one sub-mesh per prototype (those without a mesh are skipped);
// `prototypeOfSubMesh[i]` is the prototype index of sub-mesh i. The number of trees placed.
int BuildTreeImpostors(const TerrainTile& tile, std::span<const int> instances, Mesh& mesh,
                       std::vector<int>& prototypeOfSubMesh);

}  // namespace engine
