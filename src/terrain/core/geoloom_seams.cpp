// The composer's seam passes. Making shared tile borders agree arrives with the map-generation
// step; until then the passes leave the maps as composed.
#include "terrain/core/geoloom.hpp"

namespace rivlo {

void Geoloom::SeamHeightMaps(DataCache& cache) { (void)cache; }

void Geoloom::SeamAlphaMaps(DataCache& cache) { (void)cache; }

}  // namespace rivlo
