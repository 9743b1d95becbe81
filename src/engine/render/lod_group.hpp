#pragma once
// Levels of detail of an object: each level lists the renderers drawn at it, the first level
// being the most detailed. Renderers below the group that no level lists are drawn at every
// level. Tools that want an object's full-detail geometry read the first level.
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class MeshRenderer;
class SceneObject;

struct LodLevel {
    static constexpr const char* kTypeName = "LodLevel";
    // Below this share of the screen height the next level is drawn (0 … 1).
    float screenRelativeHeight = 0;
    std::vector<MeshRenderer*> renderers;

    static void Reflect(Reflector<LodLevel>& r) {
        r.Field("screenRelativeHeight", &LodLevel::screenRelativeHeight).Field("renderers", &LodLevel::renderers);
    }
};

class LodGroup : public Component {
public:
    static constexpr const char* kTypeName = "LodGroup";
    static constexpr const char* kDescription = "Levels of detail of an object: the renderers drawn at each level, most detailed first.";

    std::vector<LodLevel> levels;

    // True when `object` holds a renderer of the first level, or the group has no levels.
    bool InFirstLevel(const SceneObject& object) const;

    static void Reflect(Reflector<LodGroup>& r) { r.Field("levels", &LodGroup::levels); }
};

}  // namespace engine
