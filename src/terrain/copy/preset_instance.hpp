#pragma once
// Keeps one preset object per category (sky, fog, water) in a scene: an authoring tool that
// drops a preset into the scene executes it, and the other presets of its category are hidden
// or destroyed, as this preset's duplicateFoundAction says. Nothing calls it during play.
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

// What a content browser runs when an asset carrying it is dropped into a scene.
class IContentBrowserDropAction {
public:
    virtual ~IContentBrowserDropAction() = default;
    // destroyAfterExecute: whether the dropped object should go away afterwards.
    virtual void Execute(bool& destroyAfterExecute) = 0;
};

class PresetInstance : public engine::Component, public IContentBrowserDropAction {
public:
    static constexpr const char* kTypeName = "PresetInstance";
    static constexpr const char* kDescription = "Marks a preset object; executing it hides or destroys the scene's other presets of its category.";

    enum class Category { None = 0, Sky = 1, Fog = 2, Water = 3 };
    enum class DuplicateFoundAction { Hide = 0, Destroy = 1 };

    Category category = Category::None;
    DuplicateFoundAction duplicateFoundAction = DuplicateFoundAction::Destroy;

    static void Reflect(engine::Reflector<PresetInstance>& r);

    // Every other active, enabled preset of the same category (on another object) is hidden or
    // destroyed at once by this preset's action; destroyAfterExecute is false.
    void Execute(bool& destroyAfterExecute) override;
};

}  // namespace rivlo
