/*
 * Adding a component by type passes the new component and its type description to the untyped
 * AddComponent. The searches follow the Transform tree, depth first downwards or parent by parent
 * upwards, and ask each object for its own components.
 */
#pragma once
// Template members of SceneObject that need the type descriptions.
#include "engine/scene/scene_object.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

template <typename T, typename... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...), TypeInfoOf<T>()));
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search of its whole subtree, since nothing below it can be
    // active. Template objects are never active, so they are searched regardless.
    if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (T* t = child->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->children())
        child->sceneObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        // Goes on to the parent instead of giving up, because an ancestor can be active while this
        // object is off.
        if (!includeInactive && !o.activeInHierarchy_) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace engine
