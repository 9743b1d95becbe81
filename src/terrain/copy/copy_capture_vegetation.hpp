#pragma once
// The trees and detail densities of a captured area, in the layouts of copy_vegetation.hpp:
// what a copy-paste stamp at the capture's place pastes back where they were.
#include <memory>
#include <vector>

#include "terrain/copy/copy_capture.hpp"
#include "terrain/copy/copy_vegetation.hpp"

namespace rivlo {

// Every tree of `tiles` standing inside `region` (x, z in [corner, corner + size)), in tile
// order, with its height above the ground there; null when there is none.
std::shared_ptr<TreeCopyData> CaptureTrees(const std::vector<engine::TerrainTile*>& tiles, const CopyRegion& region);

// One layer for each detail prototype with some density inside `region`, sampled at the detail
// cells of the first tile that has detail prototypes (densities above 255 are kept at 255);
// null when there is no density there.
std::shared_ptr<DetailCopyData> CaptureDetails(const std::vector<engine::TerrainTile*>& tiles, const CopyRegion& region);

}  // namespace rivlo
