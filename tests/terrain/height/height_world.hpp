#pragma once
// A composer world for the height-stamp tests: a grid of tiles, height stamps below the
// composer, and the maps of each tile captured just before write-back.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/render_texture.hpp"
#include "terrain/core/composer_world.hpp"
#include "terrain/core/data_cache.hpp"
#include "terrain/core/height_stamp.hpp"
#include "terrain/core/stamp_image.hpp"

namespace rivlo::test {

// Copies each tile's normal map before the composer releases it.
class NormalCapture : public CompositionObserver {
public:
    void BeforeWriteBack(engine::TerrainTile& tile, const DataCache& cache) override {
        engine::RenderTexture* n = cache.normalMaps.Get(&tile);
        if (!n) return;
        auto copy = std::make_unique<engine::RenderTexture>(n->Desc(), "normal copy");
        for (int y = 0; y < n->Height(); ++y)
            for (int x = 0; x < n->Width(); ++x) copy->Store(x, y, n->Load(x, y));
        normals[&tile] = std::move(copy);
    }
    std::map<const engine::TerrainTile*, std::unique_ptr<engine::RenderTexture>> normals;
};

// A stamp image of one value everywhere.
inline std::shared_ptr<engine::Texture2D> FlatImage(float value, int size = 16) {
    return GenerateStampImage(size, [value](float, float) { return value; });
}

// A height stamp at `position` with world scale `scale`, already upgraded (version 2) unless
// `version` says otherwise, below the composer.
inline HeightStamp& AddHeightStamp(ComposerWorld& w, const std::string& name, engine::Vector3 position,
                                   engine::Vector3 scale, std::shared_ptr<engine::Texture2D> image,
                                   int version = 2) {
    engine::SceneObject& o = w.world.CreateObject(name, &w.composerObject->transform());
    o.SetActive(false);
    o.transform().SetPosition(position);
    o.transform().SetLocalScale(scale);
    HeightStamp& s = o.AddComponent<HeightStamp>();
    s.stamp = std::move(image);
    s.version = version;
    s.falloff.filterType = FalloffFilter::FilterType::Box;
    o.SetActive(true);
    return s;
}

}  // namespace rivlo::test
