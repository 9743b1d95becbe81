#include "engine/splines/native_spline.hpp"

namespace engine {

struct NativeSpline::Data {
    SplineGeometry geometry;
    AllocationTracker* tracker = nullptr;
    Allocator allocator = Allocator::Invalid;
    std::size_t bytes = 0;

    // In the spline's own space the spline's evaluated form is reused as it is.
    Data(const Spline& s, const Matrix4x4& m)
        : geometry(m == Matrix4x4::Identity() ? s.Geometry() : SplineGeometry(s.Knots(), s.Closed(), m)) {}
    ~Data() {
        if (tracker) tracker->Untrack(allocator, bytes);
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
};

NativeSpline::NativeSpline(const Spline& spline, const Matrix4x4& transform)
    : data_(std::make_shared<const Data>(spline, transform)) {}

NativeSpline::NativeSpline(const Spline& spline, const Matrix4x4& transform, Allocator allocator,
                           AllocationTracker& tracker) {
    auto data = std::make_shared<Data>(spline, transform);
    // A rough size: the curves and their distance tables dominate.
    data->bytes = static_cast<std::size_t>(spline.Count()) *
                  (sizeof(BezierCurve) + sizeof(double) * (SplineGeometry::kTableSegments + 3) + sizeof(Quaternion));
    tracker.Track(allocator, data->bytes);  // throws for an invalid allocator, before anything is counted
    data->tracker = &tracker;
    data->allocator = allocator;
    data_ = std::move(data);
}

const SplineGeometry& NativeSpline::Geometry() const {
    static const SplineGeometry kEmpty;  // immutable, shared by every disposed copy
    return data_ ? data_->geometry : kEmpty;
}

}  // namespace engine
