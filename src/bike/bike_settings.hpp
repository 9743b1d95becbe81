#pragma once
// Speeds, accelerations, steering, lean, grip, wheelie and alignment tuning of a bike.
// Speeds in m/s, accelerations in m/s^2, angles in degrees.
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

struct BikeSettings {
    static constexpr const char* kTypeName = "BikeSettings";

    engine::LayerMask drivableLayerMask =
        engine::LayerMask::Everything();  // what the wheel rays hit
    float maxSpeed = 80;                  // m/s; drive cap and the scale of the curve inputs
    float reverseMaxSpeed = 3;            // m/s; reverse cap
    float acceleration = 10;              // m/s^2, forward drive
    float reverseAcceleration = 5;        // m/s^2, reverse drive
    float deceleration = 40;              // m/s^2, braking against the motion
    float handBrakeDeceleration = 10;     // m/s^2, hand brake
    float maxTurnAngle = 20;              // degrees of steering angle at standstill
    bool useLerpTurning = false;          // smooth the steering input
    float turnLerpSpeed = 5;              // per second, rate of that smoothing
    float steeringAnimationSpeed = 5;     // per second, handlebar animation rate
    bool canSteerInAir = false;           // turning while airborne
    bool canLeanInAir = false;            // leaning while airborne
    float turnSpeedInAir = 50;            // degrees per second of airborne turning
    float maxLeanAngle = 40;              // degrees
    float leaningAnimationSpeed = 5;      // per second, lean animation rate
    float frictionCoefficient = 0.5f;     // share of the sideways velocity removed per step
    float driftFrictionFactor = 0.5f;     // grip factor while the hand brake is held
    float driftTurnFactor = 2;            // turn factor while the hand brake is held
    float rollingResistance = 1;          // m/s^2, coasting deceleration
    float gravity = 9.81f;                // m/s^2
    float burnoutRotationSpeed = 10;      // degrees per second of burnout spin
    float burnoutSmoothness = 1;          // per second, burnout fade-in rate
    float maxWheelieAngle = 30;           // degrees of wheelie pitch
    float wheelieAnimationSpeed = 3;      // per second, wheelie animation rate
    float alignRotatorSpeed_Ground = 10;  // per second, rotator alignment rate on the ground
    float alignRotatorSpeed_Air = 5;      // per second, rotator alignment rate in the air

    static void Reflect(engine::Reflector<BikeSettings>& r) {
        r.Field("drivableLayerMask", &BikeSettings::drivableLayerMask)
            .Field("maxSpeed", &BikeSettings::maxSpeed)
            .Field("reverseMaxSpeed", &BikeSettings::reverseMaxSpeed)
            .Field("acceleration", &BikeSettings::acceleration)
            .Field("reverseAcceleration", &BikeSettings::reverseAcceleration)
            .Field("deceleration", &BikeSettings::deceleration)
            .Field("handBrakeDeceleration", &BikeSettings::handBrakeDeceleration)
            .Field("maxTurnAngle", &BikeSettings::maxTurnAngle)
            .Field("useLerpTurning", &BikeSettings::useLerpTurning)
            .Field("turnLerpSpeed", &BikeSettings::turnLerpSpeed)
            .Field("steeringAnimationSpeed", &BikeSettings::steeringAnimationSpeed)
            .Field("canSteerInAir", &BikeSettings::canSteerInAir)
            .Field("canLeanInAir", &BikeSettings::canLeanInAir)
            .Field("turnSpeedInAir", &BikeSettings::turnSpeedInAir)
            .Field("maxLeanAngle", &BikeSettings::maxLeanAngle)
            .Field("leaningAnimationSpeed", &BikeSettings::leaningAnimationSpeed)
            .Field("frictionCoefficient", &BikeSettings::frictionCoefficient)
            .Field("driftFrictionFactor", &BikeSettings::driftFrictionFactor)
            .Field("driftTurnFactor", &BikeSettings::driftTurnFactor)
            .Field("rollingResistance", &BikeSettings::rollingResistance)
            .Field("gravity", &BikeSettings::gravity)
            .Field("burnoutRotationSpeed", &BikeSettings::burnoutRotationSpeed)
            .Field("burnoutSmoothness", &BikeSettings::burnoutSmoothness)
            .Field("maxWheelieAngle", &BikeSettings::maxWheelieAngle)
            .Field("wheelieAnimationSpeed", &BikeSettings::wheelieAnimationSpeed)
            .Field("alignRotatorSpeed_Ground", &BikeSettings::alignRotatorSpeed_Ground)
            .Field("alignRotatorSpeed_Air", &BikeSettings::alignRotatorSpeed_Air);
    }
};

}  // namespace rivlo
