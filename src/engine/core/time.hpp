#pragma once
// Game time of one world. The clock is kept in whole microseconds so that a frame time equal
// to the fixed step gives exactly one fixed step per frame, with no drift over long runs.
#include <cstdint>

namespace engine {

struct TimeSettings {
    float fixedDeltaTime = 0.02f;      // seconds per fixed (physics) step
    float maximumDeltaTime = 1.0f / 3; // seconds: longer frames are clamped (caps fixed-step catch-up)
    float smoothing = 0.2f;            // weight of the newest frame in smoothDeltaTime
};

class Time {
public:
    explicit Time(TimeSettings settings = {});

    // Seconds of the current step: the frame time, or the fixed step inside fixed steps.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float frameDeltaTime() const { return deltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    // Seconds since the start, at the start of the current frame (or of the fixed step).
    double time() const { return (inFixedStep_ ? fixedTimeUs_ : timeUs_) * 1e-6; }
    double fixedTime() const { return fixedTimeUs_ * 1e-6; }
    std::int64_t timeMicros() const { return inFixedStep_ ? fixedTimeUs_ : timeUs_; }
    std::int64_t frameTimeMicros() const { return timeUs_; }
    // Frames begun so far; 1 during the first frame.
    std::int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    void SetFixedDeltaTime(float seconds);

    // Driven by the world.
    void BeginFrame(float frameSeconds);
    bool NextFixedStep();  // true while another fixed step fits; enters it
    void EndFixedSteps() { inFixedStep_ = false; }

    static std::int64_t ToMicros(double seconds);

private:
    TimeSettings settings_;
    float deltaTime_ = 0;
    float fixedDeltaTime_;
    float smoothDeltaTime_ = 0;
    std::int64_t timeUs_ = 0;
    std::int64_t fixedTimeUs_ = 0;
    std::int64_t fixedStepUs_;
    std::int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
