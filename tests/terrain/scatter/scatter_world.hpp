#pragma once
// The scatter test world: 2 × 2 flat tiles of 256 m (height maps 513, alpha and detail maps
// 512, masks 512) below a composer, with readbacks two frames late.
#include <memory>

#include "engine/scene/template.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "terrain/core/composer_world.hpp"

namespace rivlo::test {

struct ScatterWorld : ComposerWorld {
    explicit ScatterWorld(int threads = 2, int latency = 2) : ComposerWorld(threads) {
        Grid(2, 2, {256, 100, 256}, 513);
        for (engine::TerrainTile* t : tiles) t->terrainData->SetDetailResolution(512);
        world.gpu().SetReadbackLatency(latency);
    }
    // A template to scatter, with nothing on it.
    std::shared_ptr<engine::Template> Prop(const std::string& name) {
        return std::make_shared<engine::Template>(world, name);
    }
    void ComposeAll() { composer->Invalidate(std::nullopt, InvalidateType::All); }
    // Ticks until the composer reports the end of its work (at most `frames` frames); the
    // number of frames ticked.
    int TickUntilFinished(int frames = 30) {
        const std::size_t before = FinishedCount();
        for (int i = 1; i <= frames; ++i) {
            Tick();
            if (FinishedCount() > before) return i;
        }
        return -1;
    }
    std::size_t FinishedCount() const {
        std::size_t n = 0;
        for (const std::string& e : events) n += e.rfind("Finished", 0) == 0;
        return n;
    }
};

}  // namespace rivlo::test
