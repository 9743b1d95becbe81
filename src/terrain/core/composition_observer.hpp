#pragma once
// Lets a tool watch a composition: pass progress (for timings and a progress display) and each
// tile's maps just before they are written back and released (to save maps that do not
// outlive the composition, such as normal maps). Compositions run the same with or without one.
#include <string_view>

namespace engine {
class TerrainTile;
}

namespace rivlo {

struct DataCache;

class CompositionObserver {
public:
    virtual ~CompositionObserver() = default;
    // Pass `pass` starts on tile `tile` of `tileCount`; tile == tileCount when the pass is over.
    virtual void OnPass(std::string_view pass, int tile, int tileCount) { (void)pass, (void)tile, (void)tileCount; }
    virtual void BeforeWriteBack(engine::TerrainTile& tile, const DataCache& cache) { (void)tile, (void)cache; }
};

}  // namespace rivlo
