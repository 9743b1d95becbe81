#pragma once
// A painted mask laid over the ground: a falloff that names it as its paint area multiplies its
// own falloff by the mask, read through this object's transform (the mask spans the stamp
// footprint of the object). Outside the mask the area counts as 0 when clamped, else as the
// mask's edge.
#include "engine/scene/type_info.hpp"
#include "terrain/core/paint_mask.hpp"
#include "terrain/core/stamp.hpp"

namespace rivlo {

class PaintFalloffArea : public Stamp {
public:
    static constexpr const char* kTypeName = "PaintFalloffArea";
    static constexpr const char* kDescription = "A hand-painted mask that scales the falloff of the stamps that name it.";

    PaintMask paintMask;
    bool clampOutsideOfBounds = true;

    static void Reflect(engine::Reflector<PaintFalloffArea>& r);

    void Initialize() override {}
    void Dispose() override {}
    engine::Bounds GetBounds() const override;
};

}  // namespace rivlo
