#pragma once
// Helpers for the copy-stamp tests: copies built from known texels, and a copy-paste stamp
// below the composer with a hard-edged companion (every texel of the footprint pasted fully).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/gpu/texture.hpp"
#include "terrain/copy/copy_paste_stamp.hpp"
#include "terrain/core/composer_world.hpp"
#include "terrain/core/layer_texel.hpp"

namespace rivlo::test {

inline std::unique_ptr<engine::Texture> Map(int w, int h, engine::TextureFormat f) {
    return std::make_unique<engine::Texture>(engine::TextureDesc{w, h, f});
}

// An index/weight pair of w × h texels, each texel given by `paint(x, y, texel)`.
template <class Paint>
void LayerMaps(int w, int h, Paint paint, std::unique_ptr<engine::Texture>& index, std::unique_ptr<engine::Texture>& weight) {
    index = Map(w, h, engine::TextureFormat::RGBA8);
    weight = Map(w, h, engine::TextureFormat::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            LayerTexel t;
            t.base = 0;
            paint(x, y, t);
            engine::Vector4 i, wt;
            EncodeLayerTexel(t, i, wt);
            index->Store(x, y, i);
            weight->Store(x, y, wt);
        }
}

// A copy-paste stamp at `centre` with footprint `size` (x and z), its companion hard-edged.
inline CopyPasteStamp& AddPaste(ComposerWorld& w, std::shared_ptr<CopyStamp> copy, engine::Vector3 centre,
                                engine::Vector2 size) {
    CopyPasteStamp& s = w.AddModifier<CopyPasteStamp>("paste");
    s.transform().SetPosition(centre);
    s.transform().SetLocalScale({size.x, 1, size.y});
    s.heightStamp->falloff.falloffRange = {1, 1};
    s.stamp = std::move(copy);
    return s;
}

}  // namespace rivlo::test
