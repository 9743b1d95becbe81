/*
 * Checks a type-erased value against a numeric range and words the complaint when it falls
 * outside. CheckFieldRule widens the value to doubles through Components, tests them in order and
 * returns at the first failure, so one message stands for the whole value. Kinds without numeric
 * components pass unchecked; RuledValueSize gives 0 for those same kinds, so the two switches must
 * stay in step.
 */
#include "engine/scene/field_rule.hpp"

#include <cmath>
#include <sstream>

#include "engine/scene/field_type.hpp"

namespace engine {

namespace {

// Six significant digits, the stream default: 1e9 prints as 1e+09 and 1234567 as 1.23457e+06.
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Components of the value as doubles; false for kinds that rules do not apply to.
bool Components(const FieldType& type, const void* value, double out[4], int& n) {
    const auto* f = static_cast<const float*>(value);
    switch (type.kind) {
    case FieldKind::Int: out[0] = *static_cast<const int*>(value); n = 1; return true;
    case FieldKind::Float: out[0] = f[0]; n = 1; return true;
    case FieldKind::Double: out[0] = *static_cast<const double*>(value); n = 1; return true;
    case FieldKind::Vector2: n = 2; break;
    case FieldKind::Vector3: n = 3; break;
    case FieldKind::Vector4: n = 4; break;
    default: return false;
    }
    // Reads the vector as n floats in a row, so the vector types must keep that layout.
    for (int i = 0; i < n; ++i) out[i] = f[i];
    return true;
}

}  // namespace

std::size_t RuledValueSize(const FieldType& type) {
    switch (type.kind) {
    case FieldKind::Int: return sizeof(int);
    case FieldKind::Float: return sizeof(float);
    case FieldKind::Double: return sizeof(double);
    case FieldKind::Vector2: return sizeof(Vector2);
    case FieldKind::Vector3: return sizeof(Vector3);
    case FieldKind::Vector4: return sizeof(Vector4);
    default: return 0;
    }
}

std::string CheckFieldRule(const FieldRule& rule, const FieldType& type, const void* value, const LoadLimits& limits) {
    if (!rule.active) return {};
    double v[4];
    int n = 0;
    if (!Components(type, value, v, n)) return {};
    const bool several = n > 1;
    for (int i = 0; i < n; ++i) {
        const std::string what = several ? "every component must be " : "must be ";
        if (rule.limit) {
            const auto cap = static_cast<double>(limits.*rule.limit);
            // The negated comparison also refuses NaN, which a plain v[i] < 0 would let through.
            if (!(v[i] >= 0) || v[i] > cap) {
                const char* name = "";
                for (const LoadLimitInfo& info : LoadLimitTable())
                    if (info.value == rule.limit) name = info.name;
                return what + "from 0 to " + Number(cap) + " (the limit " + name + ")";
            }
            continue;
        }
        // Negated for NaN as well. With min 0, the value 0 fails when minExclusive is set and
        // passes otherwise.
        const bool low = rule.minExclusive ? !(v[i] > rule.min) : !(v[i] >= rule.min);
        if (low || !(v[i] <= rule.max))
            return what + (rule.minExclusive ? "above " : "from ") + Number(rule.min) +
                   (rule.minExclusive ? " and at most " : " to ") + Number(rule.max);
    }
    return {};
}

}  // namespace engine
