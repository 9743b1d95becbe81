// The bike controller's settings as a scene file gives them: defaults where the file is
// silent, the file's values where it speaks, references into the scene and into templates.
#include <gtest/gtest.h>

#include <cmath>

#include "bike/rivlo_bike_controller.hpp"
#include "bike_test_world.hpp"
#include "engine/scene/template.hpp"

namespace rivlo {
namespace {

using testing::BikeTestWorld;

// The component has no "fields" entry at all, so what the bike holds after loading comes from its
// own defaults.
constexpr const char* kBareBike = R"({
  "scene": "bare-bike",
  "objects": [{"name": "Bike", "components": [{"type": "RivloBikeController"}]}]
})";

TEST(BikeControllerData, AComponentWithoutFieldsHasEveryDefault) {
    BikeTestWorld t;
    t.Load(kBareBike);
    const RivloBikeController& bike = t.Get<RivloBikeController>("Bike");

    const BikeGeometry& g = bike.bikeGeometry;
    const BikeSuspension& su = bike.bikeSuspension;
    const BikeSettings& s = bike.bikeSettings;
    // The name is carried along only for the failure message, since all rows are compared by the
    // same line.
    struct Value {
        const char* name;
        float actual, expected;
    };
    const Value values[] = {
        {"FrontWheelRadius", g.FrontWheelRadius, 0.5f},
        {"FrontWheelWidth", g.FrontWheelWidth, 0.5f},
        {"RearWheelRadius", g.RearWheelRadius, 0.5f},
        {"RearWheelWidth", g.RearWheelWidth, 0.5f},
        {"FrontWheelAngle", g.FrontWheelAngle, 15},
        {"RearWheelAngle", g.RearWheelAngle, 0},
        {"SpringForce", su.SpringForce, 100},
        {"DamperForce", su.DamperForce, 10},
        {"groundStickFactor", su.groundStickFactor, 0.2f},
        {"MaxCompression", su.MaxCompression, 0.5f},
        {"maxSpeed", s.maxSpeed, 80},
        {"reverseMaxSpeed", s.reverseMaxSpeed, 3},
        {"acceleration", s.acceleration, 10},
        {"reverseAcceleration", s.reverseAcceleration, 5},
        {"deceleration", s.deceleration, 40},
        {"handBrakeDeceleration", s.handBrakeDeceleration, 10},
        {"maxTurnAngle", s.maxTurnAngle, 20},
        {"turnLerpSpeed", s.turnLerpSpeed, 5},
        {"steeringAnimationSpeed", s.steeringAnimationSpeed, 5},
        {"turnSpeedInAir", s.turnSpeedInAir, 50},
        {"maxLeanAngle", s.maxLeanAngle, 40},
        {"leaningAnimationSpeed", s.leaningAnimationSpeed, 5},
        {"frictionCoefficient", s.frictionCoefficient, 0.5f},
        {"driftFrictionFactor", s.driftFrictionFactor, 0.5f},
        {"driftTurnFactor", s.driftTurnFactor, 2},
        {"rollingResistance", s.rollingResistance, 1},
        {"gravity", s.gravity, 9.81f},
        {"burnoutRotationSpeed", s.burnoutRotationSpeed, 10},
        {"burnoutSmoothness", s.burnoutSmoothness, 1},
        {"maxWheelieAngle", s.maxWheelieAngle, 30},
        {"wheelieAnimationSpeed", s.wheelieAnimationSpeed, 3},
        {"alignRotatorSpeed_Ground", s.alignRotatorSpeed_Ground, 10},
        {"alignRotatorSpeed_Air", s.alignRotatorSpeed_Air, 5},
        {"minPitch", bike.bikeAudio.minPitch, 0.5f},
        {"maxPitch", bike.bikeAudio.maxPitch, 2},
    };
    for (const Value& v : values) EXPECT_FLOAT_EQ(v.actual, v.expected) << v.name;

    EXPECT_EQ(s.drivableLayerMask, engine::LayerMask::Everything());
    EXPECT_FALSE(s.useLerpTurning);
    EXPECT_FALSE(s.canSteerInAir);
    EXPECT_FALSE(s.canLeanInAir);
    EXPECT_EQ(bike.gearSpeeds, (std::vector<int>{40, 80, 120, 160, 220}));
    EXPECT_EQ(bike.currentGear, 1);
    // The property and currentGear are separate values: the bike starts with currentGear at 1
    // while the property still reads 0.
    EXPECT_EQ(bike.CurrntGearProperty(), 0) << "no gear has been set yet";
    EXPECT_TRUE(bike.canAccelerate);
    EXPECT_TRUE(bike.canTurn);
    EXPECT_FALSE(bike.bikeIsGrounded);
    EXPECT_FALSE(bike.isDoingWheelie);
    EXPECT_EQ(bike.CurrentSteerInput, 0);
    // The curve comparison covers the keys themselves, not just a few sampled points.
    EXPECT_EQ(bike.bikeCurves.SteeringCurve, engine::Curve::Flat({{0.0f, 1.0f}, {1.0f, 0.3f}}));
    EXPECT_EQ(bike.bikeReferences.Rotator, nullptr);
    EXPECT_EQ(bike.bikeReferences.skidmarksTemplate, nullptr);
    const BikeInput& in = bike.bikeInput;
    EXPECT_EQ(
        in.Accelerate + in.Reverse + in.HandBrake + in.SteeringLeft + in.SteeringRight + in.Wheelie,
        0);
}

// Nested records are merged field by field, so maxSpeed changes while reverseMaxSpeed beside it
// keeps its default. Lists are replaced as a whole: gearSpeeds ends with the two entries of the
// file, not with five.
TEST(BikeControllerData, FileValuesReplaceOnlyWhatTheyName) {
    BikeTestWorld t;
    // The reference paths start at the top object and name children that are written further down,
    // after the component that refers to them. They can resolve only once those children exist.
    t.Load(R"({
      "objects": [{
        "name": "Bike",
        "components": [{"type": "RivloBikeController", "fields": {
          "bikeReferences": {"Rotator": "Bike/Rotator", "FrontWheel": "Bike/Rotator/FrontWheel"},
          "bikeGeometry": {"RearWheelWidth": 0.3},
          "bikeSettings": {"maxSpeed": 100, "canSteerInAir": true, "drivableLayerMask": [0, 3]},
          "bikeCurves": {"LeanCurve": [[0, 0.5], [1, 0.5]]},
          "gearSpeeds": [30, 60],
          "currentGear": 2,
          "bikeEvents": {"OnGearChange": [{"object": "Bike", "component": "RivloBikeController", "operation": "StopBike"}]}
        }}],
        "children": [{"name": "Rotator", "children": [{"name": "FrontWheel"}]}]
      }]
    })");
    RivloBikeController& bike = t.Get<RivloBikeController>("Bike");
    EXPECT_EQ(bike.bikeReferences.Rotator, &t.world.Find("Bike/Rotator")->transform());
    EXPECT_EQ(bike.bikeReferences.FrontWheel,
              &t.world.Find("Bike/Rotator/FrontWheel")->transform());
    // A reference the file leaves out stays null, even when others in the same record are set.
    EXPECT_EQ(bike.bikeReferences.RearWheel, nullptr);
    EXPECT_FLOAT_EQ(bike.bikeGeometry.RearWheelWidth, 0.3f);
    EXPECT_FLOAT_EQ(bike.bikeGeometry.RearWheelRadius, 0.5f);
    EXPECT_FLOAT_EQ(bike.bikeSettings.maxSpeed, 100);
    EXPECT_FLOAT_EQ(bike.bikeSettings.reverseMaxSpeed, 3);
    EXPECT_TRUE(bike.bikeSettings.canSteerInAir);
    EXPECT_FALSE(bike.bikeSettings.canLeanInAir);
    // The file lists layer numbers and the mask holds one bit for each: layers 0 and 3 give 1 + 8
    // = 9, which is binary 1001.
    EXPECT_EQ(bike.bikeSettings.drivableLayerMask.value, 0b1001u);
    // Both keys are 0.5, so the curve is 0.5 everywhere. The default lean curve would give about
    // 0.83 at 0.7, so the check tells the two apart.
    EXPECT_FLOAT_EQ(bike.bikeCurves.LeanCurve.Evaluate(0.7f), 0.5f);
    // This curve is not in the file and keeps its default: 0.25 is halfway between the keys (0, 1)
    // and (0.5, 0.8), hence 0.9.
    EXPECT_NEAR(bike.bikeCurves.AccelerationCurve.Evaluate(0.25f), 0.9f, 1e-5f);
    EXPECT_EQ(bike.gearSpeeds, (std::vector<int>{30, 60}));
    EXPECT_EQ(bike.currentGear, 2);

    // The event list calls the bike's public operation named in the file.
    bike.bikeEvents.OnGearChange.Invoke();
    // StopBike clears both flags, and both were true by default, so the change shows that the
    // named operation really ran.
    EXPECT_FALSE(bike.canAccelerate);
    EXPECT_FALSE(bike.canTurn);
}

// Each name is a real member of the controller, yet loading must refuse it as a field. The message
// has to name both the file and the field, so that the entry can be found.
TEST(BikeControllerData, RunTimeStateIsNotPartOfTheFileFormat) {
    for (const char* field :
         {"canAccelerate", "bikeIsGrounded", "bikeInput", "localBikeVelocity", "wheelbase"}) {
        // A new world for each name, so that the last check cannot meet a bike from an earlier
        // round.
        BikeTestWorld t;
        // The first piece ends with an opening quote and the last begins with the closing one,
        // which gives for example {"canAccelerate": 1}. The first piece has to become a
        // std::string, because two character pointers cannot be added.
        std::string text =
            std::string(
                R"({"objects": [{"name": "Bike", "components": [{"type": "RivloBikeController", "fields": {")") +
            field + R"(": 1}}]}]})";
        std::string error;
        EXPECT_FALSE(t.Load(text, error)) << field;
        EXPECT_NE(error.find("test.scene.json"), std::string::npos) << error;
        EXPECT_NE(error.find(field), std::string::npos) << error;
        EXPECT_EQ(t.world.Find("Bike"), nullptr) << "a failed read leaves nothing behind";
    }
}

// Instantiating must turn references to parts of the template into references to the same parts of
// the copy. If they were copied as they are, each copy would move the template's wheels and not
// its own.
TEST(BikeControllerData, ATemplateCopyPointsAtItsOwnParts) {
    BikeTestWorld t;
    engine::Template tpl(t.world, "Bike");
    engine::SceneObject& rotator = tpl.CreateObject("Rotator");
    engine::SceneObject& lean = tpl.CreateObject("Lean", &rotator);
    engine::SceneObject& wheel = tpl.CreateObject("FrontWheel", &lean);
    RivloBikeController& original = tpl.root().AddComponent<RivloBikeController>();
    // These point at the template's own objects, three levels deep, so the test also covers parts
    // that are not direct children of the root.
    original.bikeReferences.Rotator = &rotator.transform();
    original.bikeReferences.LeanTransform = &lean.transform();
    original.bikeReferences.FrontWheel = &wheel.transform();
    original.bikeSettings.maxSpeed = 55;
    original.gearSpeeds = {10, 20, 30};

    engine::SceneObject& a = t.world.Instantiate(tpl);
    engine::SceneObject& b = t.world.Instantiate(tpl);
    for (engine::SceneObject* copy : {&a, &b}) {
        auto* bike = copy->GetComponent<RivloBikeController>();
        ASSERT_NE(bike, nullptr);
        // The path is looked up from the copy's own transform, so a reference that still points
        // into the template, or into the other copy, does not match.
        EXPECT_EQ(bike->bikeReferences.Rotator, copy->transform().Find("Rotator"));
        EXPECT_EQ(bike->bikeReferences.LeanTransform, copy->transform().Find("Rotator/Lean"));
        EXPECT_EQ(bike->bikeReferences.FrontWheel,
                  copy->transform().Find("Rotator/Lean/FrontWheel"));
        // Plain values and lists have nothing to redirect and arrive unchanged.
        EXPECT_FLOAT_EQ(bike->bikeSettings.maxSpeed, 55);
        EXPECT_EQ(bike->gearSpeeds, (std::vector<int>{10, 20, 30}));
    }
    EXPECT_NE(a.GetComponent<RivloBikeController>()->bikeReferences.Rotator,
              b.GetComponent<RivloBikeController>()->bikeReferences.Rotator);
}

}  // namespace
}  // namespace rivlo
