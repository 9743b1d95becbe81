/*
 * Holds a grid of height samples with an optional hole mask and answers range, hole and bounding
 * box queries on it. Setting samples or holes ends in Refresh, which recomputes the cached height
 * range and raises the version carried by the shape key. Array sizes are not checked when set;
 * valid() tells whether they fit the resolution.
 */
#include "engine/physics/height_field_collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.hpp"

namespace engine {

void HeightFieldCollider::Reflect(Reflector<HeightFieldCollider>& r) {
    ReflectCommon(r);
    r.Field("resolution", &HeightFieldCollider::resolution)
        .Rule(FieldRule::Between(0, 4097))
        .Field("size", &HeightFieldCollider::size)
        .Rule(FieldRule::Above(0, 1e7))
        .Field("heightScale", &HeightFieldCollider::heightScale);
}

void HeightFieldCollider::SetHeights(int res, std::span<const float> samples) {
    resolution = res;
    heights_.assign(samples.begin(), samples.end());
    Refresh();
}

void HeightFieldCollider::SetHeights(int res, std::span<const std::uint16_t> samples) {
    resolution = res;
    heights_.resize(samples.size());
    // Maps the full 16-bit range onto 0 to 1, so 65535 becomes exactly 1 before heightScale
    // applies.
    for (std::size_t i = 0; i < samples.size(); ++i)
        heights_[i] = static_cast<float>(samples[i]) / 65535.0f;
    Refresh();
}

void HeightFieldCollider::SetHoles(std::span<const std::uint8_t> holes) {
    holes_.assign(holes.begin(), holes.end());
    Refresh();
}

void HeightFieldCollider::Refresh() {
    float lo = 0, hi = 0;
    if (!heights_.empty()) {
        auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
        lo = *mn;
        hi = *mx;
    }
    // A negative heightScale swaps the ends: samples 0.2 to 0.8 at scale -10 give -8 to -2, hence
    // the min and max after scaling.
    minHeight_ = std::min(lo * heightScale, hi * heightScale);
    maxHeight_ = std::max(lo * heightScale, hi * heightScale);
    // Samples edited in place keep the same data pointer, so this count is what makes the shape
    // key differ.
    ++version_;
}

bool HeightFieldCollider::valid() const {
    if (resolution < 2 || size.x <= 0 || size.y <= 0) return false;
    // Resolution is at least 2 here, so n - 1 cannot wrap. Resolution 3 needs 9 samples and either
    // 4 hole bytes or none.
    auto n = static_cast<std::size_t>(resolution);
    return heights_.size() == n * n && (holes_.empty() || holes_.size() == (n - 1) * (n - 1));
}

// Cells outside the grid count as solid. The mask must already have its full size, since its
// length is not checked here.
bool HeightFieldCollider::IsHoleCell(int ix, int iz) const {
    int cells = resolution - 1;
    if (holes_.empty() || ix < 0 || iz < 0 || ix >= cells || iz >= cells) return false;
    return holes_[static_cast<std::size_t>(iz) * static_cast<std::size_t>(cells) +
                  static_cast<std::size_t>(ix)] != 0;
}

bool HeightFieldCollider::IsHoleAt(Vector3 worldPoint) const {
    // Passing valid() also rules out dividing by a zero size below.
    if (holes_.empty() || !valid()) return false;
    Vector3 local = transform().InverseTransformPoint(worldPoint);
    int cells = resolution - 1;
    float gx = local.x / size.x * static_cast<float>(cells);
    float gz = local.z / size.y * static_cast<float>(cells);
    if (gx < 0 || gz < 0 || gx > static_cast<float>(cells) || gz > static_cast<float>(cells))
        return false;
    // With size.x 100 and resolution 5, local x 60 gives gx 2.4 and cell 2. The far edge, x 100,
    // gives 4 and is clamped to the last cell, 3.
    int ix = std::min(static_cast<int>(std::floor(gx)), cells - 1);
    int iz = std::min(static_cast<int>(std::floor(gz)), cells - 1);
    return IsHoleCell(ix, iz);
}

ColliderShapeKey HeightFieldCollider::ShapeKeyFor(const Rigidbody*) const {
    ColliderShapeKey k;
    Vector3 s = ShapeScale(transform());
    k.values = {s.x,
                s.y,
                s.z,
                size.x,
                size.y,
                heightScale,
                static_cast<float>(resolution),
                isTrigger ? 1.0f : 0.0f,
                0,
                0,
                0,
                0};
    k.data = heights_.data();
    k.version = version_;
    return k;
}

Bounds HeightFieldCollider::ComputeBounds(const Matrix4x4& m) const {
    float lo = minHeight_, hi = maxHeight_;
    // Scans the current samples instead of using the cached range, so edits to samples or
    // heightScale count even before Refresh, at the cost of a full pass per call.
    if (!heights_.empty()) {
        auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
        lo = std::min(*mn * heightScale, *mx * heightScale);
        hi = std::max(*mn * heightScale, *mx * heightScale);
    }
    return TransformBounds(m, Vector3(0, lo, 0), Vector3(size.x, hi, size.y));
}

}  // namespace engine
