#pragma once
// Captures an area of composed terrain tiles into a CopyStamp: what the tiles hold now (their
// height, alpha and hole maps, trees and detail densities), in the layouts a copy-paste stamp pastes back exactly. The
// area is snapped to the height grid of the first tile it meets: the copy's height texel k is
// the vertex at x + k · spacing, its layer and hole texels the cells from there, so a paste at
// the capture's place and size reproduces every vertex and cell of the area.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector.hpp"
#include "terrain/copy/copy_stamp.hpp"

namespace engine {
class TerrainTile;
}

namespace rivlo {

// World x and z of the area's −x, −z corner and its size, in metres.
struct CopyRegion {
    float x = 0, z = 0, width = 0, depth = 0;
};

// What a capture takes: the copy flags of a copy-paste stamp (copyHeights … copyHoles).
struct CopyParts {
    bool heights = true, texturing = true, trees = true, details = true, holes = true;
};

struct CopyCapture {
    std::shared_ptr<CopyStamp> copy;  // null on failure
    std::string error;                // why, on failure
    CopyRegion region;                // the area captured, snapped to the height grid
    // Where a copy-paste stamp puts the piece back in place: the area's centre at the height
    // of its lowest vertex, scaled to the area.
    engine::Vector3 position;
    engine::Vector3 scale;
    int layersDropped = 0;  // layers beyond the 32 an index map can name
    bool holes = false;     // the area has holes (hole bytes are stored only then)
};

// The parts asked for of `region` over `tiles` (tiles without data are skipped): heights,
// layers, holes, trees and details. Fails for an area that is not positive in both sizes or
// lies outside every tile. The area's place (position, scale) is found from its heights
// whether or not they are stored.
CopyCapture CaptureCopy(const std::vector<engine::TerrainTile*>& tiles, CopyRegion region, CopyParts parts = {});

}  // namespace rivlo
