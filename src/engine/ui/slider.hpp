#pragma once
// A value between minValue and maxValue (rounded to whole numbers when asked). Every change of
// the value, from code or from a scene event, raises onValueChanged with the new value; setting
// the value it already has raises nothing. Values outside the range are clamped and NaN is
// ignored.
#include "engine/scene/component.hpp"
#include "engine/scene/event_list.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class Slider : public Component {
public:
    static constexpr const char* kTypeName = "Slider";
    static constexpr const char* kDescription = "A UI slider: a value between minValue and maxValue; each change raises onValueChanged.";

    bool interactable = true;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    // Changing the range re-clamps the value, raising onValueChanged if it moves.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool on);
    // The value as a fraction of the range, 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnCreate() override;

    static void Reflect(Reflector<Slider>& r) {
        r.Field("interactable", &Slider::interactable)
            .Field("minValue", &Slider::minValue_)
            .Field("maxValue", &Slider::maxValue_)
            .Field("wholeNumbers", &Slider::wholeNumbers_)
            .Field("value", &Slider::value_)
            .Field("onValueChanged", &Slider::onValueChanged)
            .Operation("SetValue", &Slider::SetValue)
            .Operation("SetNormalizedValue", &Slider::SetNormalizedValue);
    }

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace engine
