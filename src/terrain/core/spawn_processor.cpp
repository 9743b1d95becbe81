#include "terrain/core/spawn_processor.hpp"

namespace rivlo {

bool SpawnProcessor::IsModifyingTerrain = false;

}  // namespace rivlo
