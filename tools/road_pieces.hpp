#pragma once
// The road pieces the demo's road is laid from, as one model file (road.glb) with a node per
// piece. Pieces run along +z, centred on their origin, 12 m long, and are cut into short
// sections along z so that they bend smoothly onto a curve.
#include "engine/render/model_file.hpp"

namespace art {

// Asphalt (8 m lane with kerbs), GuardRail (a beam 4.7 m right of the centre), BridgeDeck (a
// slab with parapets), RailPost and Lamp (single objects placed along the road).
engine::Model RoadPieces();

}  // namespace art
