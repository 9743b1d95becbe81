/*
 * Ties a scene object to the world's shared transform pool and slot table: construction takes one
 * entry from each and destruction gives both back. Changes that concern the rest of the world,
 * such as activation, layer changes and added components, are passed on to it.
 */
#include "engine/scene/scene_object.hpp"

#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

namespace engine {

void SceneObject::SetLayer(int layer) {
    layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
    // Compared after clamping, so setting 40 on an object in layer 31 changes nothing and leaves
    // the structure version alone.
    if (layer == layer_) return;
    layer_ = layer;
    world_->NoteStructureChanged();
}

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world),
      name_(std::move(name)),
      transforms_(&world.transformPool()),
      transform_(transforms_->Create(*this)),
      slots_(&world.objectSlots()),
      slot_(slots_->Acquire(this)) {}

SceneObject::~SceneObject() {
    transforms_->Destroy(transform_);
    slots_->Release(slot_);
}

void SceneObject::SetActive(bool active) { world_->SetObjectActive(*this, active); }

std::string SceneObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->sceneObject().name() + "/" + p;
    return p;
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component& c = *component;
    c.object_ = this;
    c.transform_ = transform_;
    c.type_ = &type;
    // The back pointers are set before the world hears of the component; c stays valid after the
    // move because the object itself stays in place on the heap.
    components_.push_back(std::move(component));
    if (!isTemplate()) world_->OnComponentAdded(c);
    return c;
}

Component* SceneObject::FindComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->type().name == typeName) return c.get();
    return nullptr;
}

}  // namespace engine
