/*
 * Lists the area's fields for reflection and derives its bounds from its transform alone, so
 * painting or resizing the mask never alters them.
 */
#include "terrain/core/paint_falloff_area.hpp"

#include "terrain/core/terrain_util.hpp"

namespace rivlo {

void PaintFalloffArea::Reflect(engine::Reflector<PaintFalloffArea>& r) {
    Stamp::ReflectStamp(r);
    r.Field("paintMask", &PaintFalloffArea::paintMask)
        .Field("clampOutsideOfBounds", &PaintFalloffArea::clampOutsideOfBounds);
}

engine::Bounds PaintFalloffArea::GetBounds() const {
    return TerrainUtil::GetBounds(transform());
}

}  // namespace rivlo
