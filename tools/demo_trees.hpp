#pragma once
// The demo's generated trees: a fir, a broadleaf and a birch, low-poly, each standing on the
// origin with its trunk along +y (metres).
#include "demo_models.hpp"

namespace art {

engine::Model Trees();

}  // namespace art
