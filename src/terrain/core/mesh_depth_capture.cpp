/*
 * Builds a height image from triangles with a software depth buffer on the CPU. Each mesh is moved
 * into world space, its triangles are projected along y onto the x, z grid, and the texel centres
 * they cover keep the best height found so far. Encoding into the image waits until the last mesh
 * is done, so the order of meshes and triangles does not matter.
 */
#include "terrain/core/mesh_depth_capture.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/gpu/texture.hpp"
#include "engine/render/mesh.hpp"

namespace rivlo {

using engine::Vector3;

// The image is overwritten in full, so it needs no clearing; without meshes it becomes all 0.
// Triangle indices are used unchecked and must lie below the mesh's vertex count. Heights outside
// yBounds are clamped, not dropped.
void RasteriseDepth(const DepthCaptureCamera& cam, Vector3 yBounds, std::span<const CapturedMesh> meshes,
                    engine::Texture& image) {
    const int w = image.Width(), h = image.Height();
    // The best surface per texel: highest looking down, lowest looking up; NaN = none yet.
    std::vector<float> best(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), std::nanf(""));
    const float x0 = cam.position.x - cam.halfSize, z0 = cam.position.z - cam.halfSize;
    const float texelX = 2.0f * cam.halfSize / static_cast<float>(w);
    const float texelZ = 2.0f * cam.halfSize / static_cast<float>(h);
    for (const CapturedMesh& cm : meshes) {
        if (!cm.mesh) continue;
        const std::vector<Vector3>& local = cm.mesh->vertices();
        const std::vector<int>& tris = cm.mesh->triangles();
        std::vector<Vector3> v(local.size());
        for (std::size_t i = 0; i < local.size(); ++i) v[i] = cm.localToWorld.MultiplyPoint3x4(local[i]);
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
            const Vector3 a = v[static_cast<std::size_t>(tris[t])], b = v[static_cast<std::size_t>(tris[t + 1])],
                          c = v[static_cast<std::size_t>(tris[t + 2])];
            // Twice the signed area in x, z; a triangle seen edge-on covers nothing.
            const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
            if (std::fabs(area) < 1e-12f) continue;
            const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
            const float minZ = std::min({a.z, b.z, c.z}), maxZ = std::max({a.z, b.z, c.z});
            // Texels whose centres may lie inside.
            const int i0 = std::max(0, static_cast<int>(std::ceil((minX - x0) / texelX - 0.5f)));
            // With x0 = −2 and texels 1 wide, a triangle from x = −0.8 to 0.9 gives ceil(0.7) = 1
            // and floor(2.4) = 2: columns 1 and 2, with centres −0.5 and 0.5. If no centre lies
            // between, i1 < i0 and the loop does not run.
            const int i1 = std::min(w - 1, static_cast<int>(std::floor((maxX - x0) / texelX - 0.5f)));
            const int j0 = std::max(0, static_cast<int>(std::ceil((minZ - z0) / texelZ - 0.5f)));
            const int j1 = std::min(h - 1, static_cast<int>(std::floor((maxZ - z0) / texelZ - 0.5f)));
            for (int j = j0; j <= j1; ++j) {
                const float pz = z0 + (static_cast<float>(j) + 0.5f) * texelZ;
                for (int i = i0; i <= i1; ++i) {
                    const float px = x0 + (static_cast<float>(i) + 0.5f) * texelX;
                    // Barycentric weights; edges count as inside (max and min do not mind a
                    // texel seen twice).
                    const float wa = ((b.x - px) * (c.z - pz) - (c.x - px) * (b.z - pz)) / area;
                    // Dividing by the signed area makes the weights positive inside for either
                    // winding, so back faces are recorded too.
                    const float wb = ((c.x - px) * (a.z - pz) - (a.x - px) * (c.z - pz)) / area;
                    const float wc = 1.0f - wa - wb;
                    if (wa < 0.0f || wb < 0.0f || wc < 0.0f) continue;
                    const float y = wa * a.y + wb * b.y + wc * c.y;
                    float& slot = best[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)];
                    // A comparison with NaN is false, so without the isnan test no first surface
                    // would be stored.
                    if (std::isnan(slot) || (cam.lookingDown ? y > slot : y < slot)) slot = y;
                }
            }
        }
    }
    // A range without height would divide by 0. For yBounds = (−0.5, 2.5, 3), y = 1 is stored as
    // 0.5.
    const float span = yBounds.z > 0.0f ? yBounds.z : 1.0f;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const float y = best[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i)];
            // A surface right at the bottom still stores more than 0: the range has 0.5 of margin.
            image.StoreChannel(i, j, 0, std::isnan(y) ? 0.0f : std::clamp((y - yBounds.x) / span, 1e-6f, 1.0f));
        }
}

}  // namespace rivlo
