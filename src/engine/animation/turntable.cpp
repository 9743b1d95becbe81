/*
 * Turns the object by speed times frame time, so the rate does not depend on frame rate.
 */
#include "engine/animation/turntable.hpp"

#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

void Turntable::OnFrame() {
    // A zero axis has no direction to normalize, so the object stays still.
    if (axis.SqrLength() > 0) transform().RotateLocal(axis.Normalized(), degreesPerSecond * time().deltaTime());
}

}  // namespace engine
