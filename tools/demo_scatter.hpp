#pragma once
// The props the object stamps scatter: two rocks, a bush and a fence post, low-poly, each
// standing on the origin with +y up (metres).
#include "demo_models.hpp"

namespace art {

engine::Model ScatterProps();

}  // namespace art
