#pragma once
// A scene object: name, tag, layer, active flag, one transform and a list of components.
// Objects are created, instantiated and destroyed through their World.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/scene/hide_flags.hpp"
#include "engine/scene/object_handle.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/transform_pool.hpp"

namespace engine {

class World;
class Template;
template <typename T>
const TypeInfo& TypeInfoOf();

class SceneObject {
public:
    SceneObject(World& world, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    int layer() const { return layer_; }
    // Clamped to 0..31. A change moves the world's structure version on (physics keeps the
    // layers of its objects in its broadphase filter).
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation cascades through the children, with their callbacks, in hierarchy order.
    void SetActive(bool active);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    ObjectHandle handle() const { return ObjectHandle(slots_, slot_); }
    std::uint64_t id() const { return id_; }
    // Names from the root joined by '/'.
    std::string path() const;

    // Objects of a template: never active, never called.
    bool isTemplate() const { return template_ != nullptr; }
    // Kept across scene loads.
    bool persistent() const { return persistent_; }
    HideFlags hideFlags() const { return hideFlags_; }
    void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }
    bool hiddenFromHierarchy() const { return HasAll(hideFlags_, HideFlags::Hidden); }
    bool neverSaved() const { return HasAll(hideFlags_, HideFlags::NeverSaved); }
    bool editable() const { return !HasAll(hideFlags_, HideFlags::NotEditable); }
    bool destroyed() const { return destroyed_; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    Component& AddComponent(std::unique_ptr<Component> component, const TypeInfo& type);

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    }
    // First T on this object or its descendants, depth-first; active objects only unless asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // First T on this object or its ancestors.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = true) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* FindComponent(std::string_view typeName) const;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class Template;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool persistent_ = false;
    HideFlags hideFlags_ = HideFlags::None;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    bool dormant_ = true;  // built but not yet part of the live world (loading, copying)
    bool root_ = false;    // in the world's list of roots
    Template* template_ = nullptr;
    std::uint64_t id_ = 0;
    TransformPool* transforms_;  // the pool of the world, shared by its templates
    Transform* transform_;
    std::vector<std::unique_ptr<Component>> components_;
    ObjectSlots* slots_;   // the table of the world, shared by its templates
    ObjectSlots::Id slot_;  // released when destroyed, so that handles answer null
};

template <typename T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace engine

#include "engine/scene/scene_object_impl.hpp"
