/*
 * Keeps the slider's value within its range. Changes to the value, the limits or the rounding go
 * through Set, which clamps first and raises the event only if the stored value moves.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.hpp"

namespace engine {

float Slider::Clamped(float v) const {
    // The limits may be given in either order.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    v = mathf::Clamp(v, lo, hi);
    // Rounding can leave the range: with limits 0 and 2.7, 2.7 rounds to 3 and is brought back to
    // 2.
    return wholeNumbers_ ? mathf::Clamp(std::round(v), std::ceil(lo), std::floor(hi)) : v;
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) return;
    v = Clamped(v);
    if (v == value_) return;
    // Stored before the event, so a listener that reads the slider sees the new value.
    value_ = v;
    if (notify) onValueChanged.Invoke(v);
}

void Slider::SetMinValue(float v) {
    if (std::isnan(v)) return;
    minValue_ = v;
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    if (std::isnan(v)) return;
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
}

void Slider::OnCreate() {
    // A scene may give any value; the stored one is brought into range without an event.
    if (std::isnan(value_)) value_ = minValue_;
    Set(value_, false);
}

float Slider::normalizedValue() const {
    return mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(mathf::LerpUnclamped(minValue_, maxValue_, mathf::Clamp01(t)));
}

}  // namespace engine
