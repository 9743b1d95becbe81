// A slider clamps (and rounds) what it is given and raises onValueChanged once per change.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/slider.hpp"
#include "ui_scene.hpp"

namespace engine {
namespace {

// start is put in place silently, set is then applied with a listener attached, and expected is
// both the final value and the payload of the event when fires is true.
struct SliderCase {
    const char* what;
    float min, max;
    bool whole;
    float start;
    float set;
    float expected;
    bool fires;
};

TEST(Slider, ClampsRoundsAndFiresOnChange) {
    const SliderCase cases[] = {
        {"inside the range", 0, 1, false, 0, 0.25f, 0.25f, true},
        {"above the maximum", 0, 1, false, 0, 1.5f, 1, true},
        {"below the minimum", 0, 1, false, 0.5f, -2, 0, true},
        {"clamped to the value it has", 0, 1, false, 1, 7, 1, false},
        {"same value", 0, 1, false, 0.3f, 0.3f, 0.3f, false},
        {"whole numbers round", 0, 10, true, 0, 3.6f, 4, true},
        {"whole numbers round to the same value", 0, 10, true, 4, 4.2f, 4, false},
        {"whole numbers clamp", 0, 10, true, 0, 12.7f, 10, true},
        {"reversed range still clamps", 1, 0, false, 0.5f, 2, 1, true},
        {"NaN is ignored", 0, 1, false, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, false},
    };
    for (const SliderCase& c : cases) {
        World world(ui_test::TestSettings());
        Slider& s = world.CreateObject("S").AddComponent<Slider>();
        s.SetMinValue(c.min);
        s.SetMaxValue(c.max);
        s.SetWholeNumbers(c.whole);
        // The start value goes in after the range and the rounding mode, so neither of those
        // setters can alter it before the step under test.
        s.SetValueWithoutNotify(c.start);
        std::vector<float> events;
        s.onValueChanged.AddListener([&](float v) { events.push_back(v); });
        s.SetValue(c.set);
        EXPECT_EQ(s.value(), c.expected) << c.what;
        // Comparing the whole vector checks the payload and the number of events at once: setting
        // 1.5 in 0 to 1 must give exactly {1}, while setting 7 on a slider already at 1 must give
        // an empty list.
        EXPECT_EQ(events, c.fires ? std::vector<float>{c.expected} : std::vector<float>{})
            << c.what;
    }
}

TEST(Slider, NarrowingTheRangeReclampsWithAnEvent) {
    World world(ui_test::TestSettings());
    Slider& s = world.CreateObject("S").AddComponent<Slider>();
    s.SetValue(0.8f);
    std::vector<float> events;
    s.onValueChanged.AddListener([&](float v) { events.push_back(v); });
    // The value 0.8 lies above the new maximum, so it drops to 0.5 and the listener hears 0.5.
    s.SetMaxValue(0.5f);
    s.SetMinValue(0.1f);  // 0.5 is still inside: no event
    EXPECT_EQ(events, (std::vector<float>{0.5f}));
    EXPECT_FLOAT_EQ(s.normalizedValue(), 1.0f);
    s.SetNormalizedValue(0.5f);
    // The range is now 0.1 to 0.5, so the halfway point is 0.1 + 0.5 * 0.4 = 0.3.
    EXPECT_FLOAT_EQ(s.value(), 0.3f);
    s.SetValueWithoutNotify(0.2f);
    // The two events are the clamp to 0.5 and the normalized set to 0.3.
    EXPECT_EQ(events.size(), 2u) << "no event without notification";
}

}  // namespace
}  // namespace engine
