#pragma once
// A terrain-tile height field. The grid has `resolution` × `resolution` samples spread over
// `size` (x along +x, y along +z) from the object's origin; sample (ix, iz) sits at index
// iz × resolution + ix and its height is sample × heightScale above the origin. Cells
// ((resolution − 1)² of them, same row order) may be holes, which nothing collides with and
// rays pass through.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/physics/collider.hpp"

namespace engine {

class HeightFieldCollider : public Collider {
public:
    static constexpr const char* kTypeName = "HeightFieldCollider";
    static constexpr const char* kDescription = "A collider over a height grid; follows the terrain tile on the same object.";
    int resolution = 0;
    Vector2 size{1, 1};
    float heightScale = 1;

    // Copies the samples (resolution² values; 16-bit samples count as value / 65535).
    void SetHeights(int res, std::span<const float> samples);
    void SetHeights(int res, std::span<const std::uint16_t> samples);
    // Copies a hole mask, one byte per cell, non-zero for a hole; empty: no holes.
    void SetHoles(std::span<const std::uint8_t> holes);
    // The samples and holes held, editable in place; call Refresh() afterwards.
    std::vector<float>& heights() { return heights_; }
    const std::vector<float>& heights() const { return heights_; }
    std::vector<std::uint8_t>& holes() { return holes_; }
    const std::vector<std::uint8_t>& holes() const { return holes_; }
    // Rebuilds the shape before the next step from the current samples, holes and settings.
    void Refresh();

    // True when the settings and arrays describe a usable grid.
    bool valid() const;
    // Lowest and highest sample, in local units (sample × heightScale).
    float minHeight() const { return minHeight_; }
    float maxHeight() const { return maxHeight_; }
    bool IsHoleCell(int ix, int iz) const;
    // True when the world point lies over a hole cell.
    bool IsHoleAt(Vector3 worldPoint) const;

    ColliderKind kind() const override { return ColliderKind::HeightField; }
    ColliderShapeKey ShapeKeyFor(const Rigidbody* attached) const override;
    Bounds ComputeBounds(const Matrix4x4& localToWorld) const override;
    static void Reflect(Reflector<HeightFieldCollider>& r);

private:
    std::vector<float> heights_;
    std::vector<std::uint8_t> holes_;
    float minHeight_ = 0, maxHeight_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace engine
