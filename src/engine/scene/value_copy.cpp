/*
 * Copies reflected values as their FieldType directs. CopyComponentFields turns both components
 * into their own types' addresses and walks the fields; CopyValue recurses through arrays and
 * records and sends references through the clone map. The map must be complete before the first
 * field is copied, or a reference to an object not yet entered would keep pointing at the
 * original.
 */
#include "engine/scene/value_copy.hpp"

#include "engine/scene/component.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

namespace {
SceneObject* Remap(SceneObject* o, const CloneMap& map) {
    if (!o) return nullptr;
    auto it = map.objects.find(o);
    return it == map.objects.end() ? o : it->second;
}

void CopyRecord(const TypeInfo& info, const void* source, void* destination, const CloneMap& map) {
    for (const FieldInfo& f : info.fields)
        CopyValue(*f.type, f.access(const_cast<void*>(source)), f.access(destination), map);
}
}  // namespace

void CopyValue(const FieldType& type, const void* source, void* destination, const CloneMap& map) {
    switch (type.kind) {
    case FieldKind::ObjectRef: {
        auto* s = *static_cast<SceneObject* const*>(source);
        *static_cast<SceneObject**>(destination) = Remap(s, map);
        return;
    }
    case FieldKind::TransformRef: {
        auto* s = *static_cast<Transform* const*>(source);
        // The map has no transforms, so one is found through its object, whose copy supplies the
        // new transform.
        SceneObject* o = s ? Remap(&s->sceneObject(), map) : nullptr;
        *static_cast<Transform**>(destination) = o ? &o->transform() : nullptr;
        return;
    }
    case FieldKind::ComponentRef: {
        Component* s = type.getComponent(source);
        // Here end() stands for both a null reference and one outside the copied tree; either way
        // the source pointer is stored unchanged.
        auto it = s ? map.components.find(s) : map.components.end();
        type.setComponent(destination, it == map.components.end() ? s : it->second);
        return;
    }
    case FieldKind::Event: {
        // Listeners added in code belong to the original's wiring; only the file's are copied.
        auto* dst = type.sceneListeners(destination);
        auto* src = type.sceneListeners(const_cast<void*>(source));
        *dst = *src;
        for (SceneListener& l : *dst)
            if (SceneObject* t = l.target.Get()) l.target = Remap(t, map)->handle();
        return;
    }
    case FieldKind::Array: {
        std::size_t n = type.arraySize(source);
        type.arrayResize(destination, n);
        for (std::size_t i = 0; i < n; ++i)
            CopyValue(*type.element, type.arrayAt(const_cast<void*>(source), i), type.arrayAt(destination, i), map);
        return;
    }
    case FieldKind::Record:
        // Whole assignment carries over members that are not reflected, but also the original
        // references. The field pass must come second to redirect them; the reverse order would
        // undo the remapping.
        if (type.assign) type.assign(destination, source);
        CopyRecord(*type.record(), source, destination, map);
        return;
    default:
        if (type.assign) type.assign(destination, source);
        return;
    }
}

void CopyComponentFields(const Component& source, Component& destination, const CloneMap& map) {
    const TypeInfo& info = source.type();
    void* src = info.self(const_cast<Component*>(&source));
    void* dst = info.self(&destination);
    CopyRecord(info, src, dst, map);
}

}  // namespace engine
