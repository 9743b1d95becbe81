#pragma once
// A list of splines in one local space, with the matrices that place that space in the world.
// This is plain data: a scene component holds one and keeps its local-to-world matrix in step
// with its transform.
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/jobs/allocator.hpp"
#include "engine/splines/native_spline.hpp"
#include "engine/splines/spline.hpp"

namespace engine {

class SplineContainer {
public:
    SplineContainer() = default;
    explicit SplineContainer(std::vector<Spline> splines, const Matrix4x4& localToWorld = Matrix4x4::Identity());

    std::vector<Spline>& Splines() { return splines_; }
    const std::vector<Spline>& Splines() const { return splines_; }
    int Count() const { return static_cast<int>(splines_.size()); }
    // The first spline, or none when the container is empty.
    Spline* FirstSpline() { return splines_.empty() ? nullptr : &splines_.front(); }
    const Spline* FirstSpline() const { return splines_.empty() ? nullptr : &splines_.front(); }
    Spline& AddSpline(Spline spline = {});

    const Matrix4x4& LocalToWorld() const { return localToWorld_; }
    const Matrix4x4& WorldToLocal() const { return worldToLocal_; }
    void SetLocalToWorld(const Matrix4x4& localToWorld);

    // Spline i measured in world space.
    float GetWorldLength(int i) const;
    Bounds GetWorldBounds(int i) const;
    // Job-safe copies of spline i, in the container's local space or in world space.
    NativeSpline MakeLocalNativeSpline(int i) const;
    NativeSpline MakeWorldNativeSpline(int i) const;
    NativeSpline MakeLocalNativeSpline(int i, Allocator allocator, AllocationTracker& tracker) const;
    NativeSpline MakeWorldNativeSpline(int i, Allocator allocator, AllocationTracker& tracker) const;

private:
    const Spline& At(int i) const;

    std::vector<Spline> splines_;
    Matrix4x4 localToWorld_;
    Matrix4x4 worldToLocal_;
};

}  // namespace engine
