/*
 * Answers world-space questions about a list of splines and makes native copies of them. A request
 * for spline i goes through the range-checked At(), and the world variants then pass on
 * localToWorld_, while the local ones use no matrix or the identity.
 */
#include "engine/splines/spline_container.hpp"

#include <stdexcept>
#include <utility>

namespace engine {

SplineContainer::SplineContainer(std::vector<Spline> splines, const Matrix4x4& localToWorld)
    : splines_(std::move(splines)) {
    // Goes through the setter so that the inverse is filled in as well.
    SetLocalToWorld(localToWorld);
}

// The returned reference points into the vector, so adding another spline may invalidate it.
Spline& SplineContainer::AddSpline(Spline spline) { return splines_.emplace_back(std::move(spline)); }

void SplineContainer::SetLocalToWorld(const Matrix4x4& localToWorld) {
    localToWorld_ = localToWorld;
    worldToLocal_ = localToWorld.Inverse();
}

const Spline& SplineContainer::At(int i) const {
    if (i < 0 || i >= Count()) throw std::out_of_range("spline index out of range");
    return splines_[static_cast<size_t>(i)];
}

float SplineContainer::GetWorldLength(int i) const { return At(i).GetLength(localToWorld_); }

Bounds SplineContainer::GetWorldBounds(int i) const { return At(i).GetBounds(localToWorld_); }

NativeSpline SplineContainer::MakeLocalNativeSpline(int i) const { return NativeSpline(At(i)); }

NativeSpline SplineContainer::MakeWorldNativeSpline(int i) const { return NativeSpline(At(i), localToWorld_); }

NativeSpline SplineContainer::MakeLocalNativeSpline(int i, Allocator allocator, AllocationTracker& tracker) const {
    return NativeSpline(At(i), Matrix4x4::Identity(), allocator, tracker);
}

NativeSpline SplineContainer::MakeWorldNativeSpline(int i, Allocator allocator, AllocationTracker& tracker) const {
    return NativeSpline(At(i), localToWorld_, allocator, tracker);
}

}  // namespace engine
