// The composer's seam passes: shared tile borders made to agree after the height pass and again
// after spawning. Alpha seams arrive with the layer seam kernel; until then that pass leaves the
// maps as composed.
#include "engine/scene/world.hpp"
#include "terrain/core/geoloom.hpp"
#include "terrain/core/height_seamer.hpp"

namespace rivlo {

void Geoloom::SeamHeightMaps(DataCache& cache) { rivlo::SeamHeightMaps(gpu(), terrains(), cache.heightMaps, &log()); }

void Geoloom::SeamAlphaMaps(DataCache& cache) { (void)cache; }

}  // namespace rivlo
