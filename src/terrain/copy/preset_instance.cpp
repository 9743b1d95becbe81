/*
 * Supplies the enum names and field bindings of PresetInstance and carries out its drop action.
 * Execute gathers the world's presets, narrows them to active ones of its own category on other
 * objects, and applies this preset's action to them; their own action settings are not consulted.
 */
#include "terrain/copy/preset_instance.hpp"

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

namespace {
constexpr engine::EnumEntry kCategories[] = {{0, "None"}, {1, "Sky"}, {2, "Fog"}, {3, "Water"}};
constexpr engine::EnumEntry kActions[] = {{0, "Hide"}, {1, "Destroy"}};
}  // namespace

std::span<const engine::EnumEntry> EnumEntries(PresetInstance::Category*) { return kCategories; }
std::span<const engine::EnumEntry> EnumEntries(PresetInstance::DuplicateFoundAction*) { return kActions; }

void PresetInstance::Reflect(engine::Reflector<PresetInstance>& r) {
    r.Field("category", &PresetInstance::category).Field("duplicateFoundAction", &PresetInstance::duplicateFoundAction);
}

void PresetInstance::Execute(bool& destroyAfterExecute) {
    destroyAfterExecute = false;
    std::vector<PresetInstance*> presets;
    world().FindObjectsOfType(presets);
    for (PresetInstance* p : presets) {
        // None is compared like the other categories, so two presets left at None count as
        // duplicates.
        if (p == this || p->category != category || !p->isActiveAndEnabled()) continue;
        // A second PresetInstance on this object shares its transform; acting on it would hide or
        // destroy this preset too.
        if (&p->transform() == &transform()) continue;
        switch (duplicateFoundAction) {
            case DuplicateFoundAction::Hide: p->sceneObject().SetActive(false); break;
            case DuplicateFoundAction::Destroy: world().DestroyImmediate(p->sceneObject()); break;
            default:
                world().log().Error("Unsupported duplicate found action " +
                                    std::to_string(static_cast<int>(duplicateFoundAction)));
        }
    }
}

}  // namespace rivlo
