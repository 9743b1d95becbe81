#pragma once
// The copy-paste stamp's scale while one paste runs: snapped to whole texels of the map it
// writes (when the stamp asks for it), and put back when the paste ends.
#include "engine/core/vector.hpp"
#include "engine/scene/transform.hpp"
#include "terrain/copy/copy_paste_stamp.hpp"

namespace rivlo {

class ScaleSnap {
public:
    ScaleSnap(CopyPasteStamp& s, const engine::TerrainTile& tile, int textureSize)
        : transform_(s.transform()), saved_(transform_.localScale()) {
        if (s.pixelQuantization) CopyPasteStamp::SetTerrainScale(transform_, tile, textureSize);
    }
    ~ScaleSnap() {
        if (transform_.localScale() != saved_) transform_.SetLocalScale(saved_);
    }
    ScaleSnap(const ScaleSnap&) = delete;
    ScaleSnap& operator=(const ScaleSnap&) = delete;

private:
    engine::Transform& transform_;
    engine::Vector3 saved_;
};

}  // namespace rivlo
