#pragma once
// The mesh stamp's capture on the CPU: an orthographic camera straight above (or below) a box,
// and a rasteriser that records the top (or bottom) surface of meshes into a depth image.
//
// The image is size² texels over the square of side 2 · halfSize about the camera's x, z:
// texel (i, j) is the vertical ray at world x = camera x − halfSize + (i + 0.5) · 2 · halfSize /
// size, z likewise along j (+x along the row, +z up the rows, looking down or up alike). A texel
// holds (y − yBounds.x) / yBounds.z for the highest surface its ray meets when looking down, the
// lowest when looking up, and 0 where it meets no mesh (a surface inside the range stores more
// than 0, the range having half a unit of margin at each end). The camera's lift and planes
// describe a GPU capture; the rasteriser reads meshes at their real place and needs only x, z,
// the half-size and the direction.
#include <span>

#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace rivlo {

struct DepthCaptureCamera {
    engine::Vector3 position;    // where the camera sits (10000 above or below the target's place)
    bool lookingDown = true;     // down: top surfaces; up: bottom surfaces
    float nearPlane = 0.5f;
    float farPlane = 1.0f;
    float halfSize = 0.5f;       // orthographic half-size
    // Offset between where the camera looks and the target's real place (the target is seen
    // as if it stood 10000 above it).
    static constexpr float kLift = 10000;
};

// One mesh with its local-to-world matrix.
struct CapturedMesh {
    const engine::Mesh* mesh = nullptr;
    engine::Matrix4x4 localToWorld;
};

// Writes channel 0 of every texel of `image`: the surface seen by `cam` within the vertical
// range `yBounds` = (bottom, top, span) in world units, encoded as above.
void RasteriseDepth(const DepthCaptureCamera& cam, engine::Vector3 yBounds, std::span<const CapturedMesh> meshes,
                    engine::Texture& image);

}  // namespace rivlo
