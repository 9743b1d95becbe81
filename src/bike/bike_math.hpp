#pragma once
// Vector and scalar operations shared by every part of the bike. The thresholds are part of
// the riding model: tuning and recorded traces depend on them, so they are fixed here once.
#include "engine/core/vector.hpp"

namespace rivlo {

// v / |v| when |v| > 0.00001, else the zero vector.
engine::Vector3 normalizeOrZero(engine::Vector3 v);

// v - n * (v . n) / |n|^2; v unchanged when |n|^2 is below the smallest positive normal float.
engine::Vector3 projectOntoPlane(engine::Vector3 v, engine::Vector3 n);

// n * (v . n) / |n|^2; zero when |n|^2 is below the smallest positive normal float.
engine::Vector3 projectOntoAxis(engine::Vector3 v, engine::Vector3 n);

// Unsigned angle in degrees, 0 ... 180; 0 when sqrt(|a|^2 * |b|^2) < 1e-15.
float angleBetween(engine::Vector3 a, engine::Vector3 b);

// target when |target - current| <= maxStep, else one maxStep toward target (a zero
// difference counts as positive).
float stepToward(float current, float target, float maxStep);

// From angle a toward angle b (degrees) along the shorter way round, fraction t clamped to
// 0 ... 1. The result is not wrapped: blending 350 toward 10 by 0.5 gives 360.
float blendAngle(float a, float b, float t);

// v when |v|^2 <= max^2, else v scaled to length max.
engine::Vector3 clampLength(engine::Vector3 v, float max);

// x limited to 0 ... 1.
float clamp01(float x);

}  // namespace rivlo
