#pragma once
// Where a scatter stamp's candidate pattern comes from, as scene files name it: "generated:N"
// makes an N × N pattern (N from 1 to 1024) from `seed`; anything else is an RGBA PNG under the
// asset root whose R and G hold the point offsets.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/gpu/texture_2d.hpp"

namespace engine {
class World;
}

namespace rivlo {

// Null with `error` set ("OWNER: poissonDiskImage ...: problem") when the source is refused or
// cannot be read.
std::unique_ptr<engine::Texture2D> LoadPoissonPattern(engine::World& world, const std::string& source,
                                                      std::uint32_t seed, const std::string& owner, std::string& error);

}  // namespace rivlo
