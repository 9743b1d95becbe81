#pragma once
// Values keyed by a position along a spline (width, piece choice, shape offsets ...). Each data
// point has an index in the data's `indexUnit` and a value. Points are kept in insertion order;
// SortIfNecessary() orders them by index (stable, so equal indices keep their order), and
// ConvertIndexUnit() re-expresses every index in another unit of a given spline. In scene files
// a data set is {"indexUnit": "Knot", "points": [{"index": 0, "value": 4}, ...]}.
#include <algorithm>
#include <span>
#include <vector>

#include "engine/scene/field_type.hpp"
#include "engine/splines/path_index_unit.hpp"
#include "engine/splines/spline_geometry.hpp"

namespace engine {

template <typename T>
class Reflector;

std::span<const EnumEntry> EnumEntries(PathIndexUnit*);

template <class T>
struct DataPoint {
    static constexpr const char* kTypeName = "DataPoint";
    float index = 0;
    T value{};

    static void Reflect(Reflector<DataPoint>& r) { r.Field("index", &DataPoint::index).Field("value", &DataPoint::value); }
};

template <class T>
class SplineData {
public:
    static constexpr const char* kTypeName = "SplineData";
    PathIndexUnit indexUnit = PathIndexUnit::Normalized;
    T defaultValue{};

    static void Reflect(Reflector<SplineData>& r) {
        r.Field("indexUnit", &SplineData::indexUnit)
            .Field("defaultValue", &SplineData::defaultValue)
            .Field("points", &SplineData::points_);
    }

    int Count() const { return static_cast<int>(points_.size()); }
    bool Empty() const { return points_.empty(); }
    DataPoint<T>& operator[](int i) { return points_[static_cast<size_t>(i)]; }
    const DataPoint<T>& operator[](int i) const { return points_[static_cast<size_t>(i)]; }
    auto begin() { return points_.begin(); }
    auto end() { return points_.end(); }
    auto begin() const { return points_.begin(); }
    auto end() const { return points_.end(); }

    void Add(float index, const T& value) { points_.push_back({index, value}); }
    void Add(const DataPoint<T>& point) { points_.push_back(point); }
    void RemoveAt(int i) { points_.erase(points_.begin() + i); }
    void Clear() { points_.clear(); }

    bool IsSorted() const {
        return std::is_sorted(points_.begin(), points_.end(),
                              [](const DataPoint<T>& a, const DataPoint<T>& b) { return a.index < b.index; });
    }
    void SortIfNecessary() {
        if (IsSorted()) return;
        std::stable_sort(points_.begin(), points_.end(),
                         [](const DataPoint<T>& a, const DataPoint<T>& b) { return a.index < b.index; });
    }

    // Re-expresses every index in `unit` along `spline` (a Spline's or NativeSpline's geometry).
    void ConvertIndexUnit(const SplineGeometry& spline, PathIndexUnit unit) {
        if (unit == indexUnit) return;
        for (DataPoint<T>& p : points_) p.index = spline.ConvertIndexUnit(p.index, indexUnit, unit);
        indexUnit = unit;
    }

    // Value at `position` (given in `unit`) for values that blend linearly (floats, vectors):
    // the nearest data point's value outside the first and last index, a linear blend between
    // the two points around `position` inside, `defaultValue` without points. Expects sorted
    // points (SortIfNecessary).
    T EvaluateLinear(const SplineGeometry& spline, float position, PathIndexUnit unit) const
        requires requires(T a, float f) { a + (a - a) * f; }
    {
        if (points_.empty()) return defaultValue;
        float x = spline.ConvertIndexUnit(position, unit, indexUnit);
        if (x <= points_.front().index) return points_.front().value;
        if (x >= points_.back().index) return points_.back().value;
        auto upper = std::upper_bound(points_.begin(), points_.end(), x,
                                      [](float v, const DataPoint<T>& p) { return v < p.index; });
        const DataPoint<T>& b = *upper;
        const DataPoint<T>& a = *(upper - 1);
        float span = b.index - a.index;
        float f = span > 0 ? (x - a.index) / span : 1.0f;
        return a.value + (b.value - a.value) * f;
    }

private:
    std::vector<DataPoint<T>> points_;
};

}  // namespace engine
