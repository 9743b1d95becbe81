/*
 * Builds a template's tree: the constructor makes the root through CreateObject, and later objects
 * without a given parent go under it.
 */
#include "engine/scene/template.hpp"

#include "engine/scene/world.hpp"

namespace engine {

Template::Template(World& world, std::string name) : world_(world), slots_(world.sharedObjectSlots()), transforms_(world.sharedTransformPool()) {
    root_ = &CreateObject(std::move(name));
}

Template::~Template() = default;

SceneObject& Template::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(world_, std::move(name)));
    SceneObject& o = *objects_.back();
    // Set before SetParent, which leaves the world's root list alone for template objects.
    o.template_ = this;
    if (parent || root_) o.transform().SetParent(parent ? &parent->transform() : &root_->transform(), false);
    return o;
}

}  // namespace engine
