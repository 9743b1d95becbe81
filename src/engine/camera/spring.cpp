#include "engine/camera/spring.hpp"

#include <cmath>

namespace engine {

void Spring1::Step(float goalBefore, float goalNow, float smoothTime, float dt, bool trackVelocity) {
    if (!(dt > 0)) return;
    const float goalSpeed = (goalNow - goalBefore) / dt;
    if (!(smoothTime > 0)) {
        value = goalNow;
        velocity = goalSpeed;
        return;
    }
    // x'' = -2w (x' - s u) - w^2 (x - g(t)), g moving at speed u, s = 1 when tracking velocity.
    // The error f = x - g - steady has the closed form f(t) = (f0 + (f0' + w f0) t) e^(-wt).
    const float w = 2.0f / smoothTime;
    const float steady = trackVelocity ? 0.0f : -2.0f * goalSpeed / w;
    const float f0 = value - goalBefore - steady;
    const float d0 = velocity - goalSpeed;
    const float k = d0 + w * f0;
    const float e = std::exp(-w * dt);
    value = goalNow + steady + (f0 + k * dt) * e;
    velocity = goalSpeed + (d0 - w * k * dt) * e;
}

void Spring3::Step(Vector3 goalBefore, Vector3 goalNow, float smoothTime, float dt, bool trackVelocity) {
    Spring1 x{value.x, velocity.x}, y{value.y, velocity.y}, z{value.z, velocity.z};
    x.Step(goalBefore.x, goalNow.x, smoothTime, dt, trackVelocity);
    y.Step(goalBefore.y, goalNow.y, smoothTime, dt, trackVelocity);
    z.Step(goalBefore.z, goalNow.z, smoothTime, dt, trackVelocity);
    value = {x.value, y.value, z.value};
    velocity = {x.velocity, y.velocity, z.velocity};
}

}  // namespace engine
