#pragma once
// Critically damped springs for camera motion, solved exactly over each frame. The goal is
// taken to move in a straight line from its previous to its current value during the frame, so
// a goal moving at a steady speed gives the same path at every frame rate.
//   smoothTime   seconds; about the time the spring needs to settle most of a jump. 0 snaps.
//   trackVelocity true: the spring moves with the goal's velocity and lags only when the goal
//                speeds up, slows down or jumps; false: it also trails a steady goal by
//                speed x smoothTime.
#include "engine/core/vector.hpp"

namespace engine {

struct Spring1 {
    float value = 0;
    float velocity = 0;
    void Reset(float v) {
        value = v;
        velocity = 0;
    }
    void Step(float goalBefore, float goalNow, float smoothTime, float dt, bool trackVelocity);
};

struct Spring3 {
    Vector3 value;
    Vector3 velocity;
    void Reset(Vector3 v) {
        value = v;
        velocity = {};
    }
    void Step(Vector3 goalBefore, Vector3 goalNow, float smoothTime, float dt, bool trackVelocity);
};

}  // namespace engine
