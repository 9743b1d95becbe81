/*
 * Advances two microsecond clocks: BeginFrame moves the frame clock, then repeated NextFixedStep
 * calls bring the fixed clock up to it, and what is left of a step carries over to later frames.
 */
#include "engine/core/time.hpp"

#include <cmath>

namespace engine {

std::int64_t Time::ToMicros(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e6)); }

Time::Time(TimeSettings settings)
    : settings_(settings),
      fixedDeltaTime_(settings.fixedDeltaTime),
      fixedStepUs_(ToMicros(settings.fixedDeltaTime)) {}

void Time::SetFixedDeltaTime(float seconds) {
    // The negated comparison refuses NaN as well as zero and negatives.
    if (!(seconds > 0)) return;
    fixedDeltaTime_ = seconds;
    fixedStepUs_ = ToMicros(seconds);
}

void Time::BeginFrame(float frameSeconds) {
    if (!(frameSeconds >= 0)) frameSeconds = 0;  // NaN and negatives
    if (frameSeconds > settings_.maximumDeltaTime) frameSeconds = settings_.maximumDeltaTime;
    std::int64_t us = ToMicros(frameSeconds);
    deltaTime_ = static_cast<float>(us * 1e-6);
    timeUs_ += us;
    ++frameCount_;
    smoothDeltaTime_ = frameCount_ == 1 ? deltaTime_
                                        : smoothDeltaTime_ + (deltaTime_ - smoothDeltaTime_) * settings_.smoothing;
}

bool Time::NextFixedStep() {
    // With steps of 20000 us, a first frame of 50000 us gives two steps and leaves 10000 us over.
    // A step that rounds to 0 us would never catch up, so it gives none.
    if (fixedStepUs_ <= 0 || fixedTimeUs_ + fixedStepUs_ > timeUs_) {
        inFixedStep_ = false;
        return false;
    }
    // fixedTime() reads the end of the interval the step covers, as time() does for frames.
    inFixedStep_ = true;
    fixedTimeUs_ += fixedStepUs_;
    return true;
}

}  // namespace engine
