/*
 * Finds reflected members by name with linear scans that return null when nothing matches, and
 * delivers an event to a listener described by names. Delivery resolves the object, then its
 * component, then the operation: a target that is gone ends it silently, a missing component or
 * operation ends it with a warning.
 */
#include "engine/scene/type_info.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const DerivedInfo* TypeInfo::FindDerived(std::string_view n) const {
    for (const DerivedInfo& d : derived)
        if (d.name == n) return &d;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (const OperationInfo& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

void InvokeSceneListener(const SceneListener& listener, const Argument& dynamicArgument) {
    SceneObject* target = listener.target.Get();
    if (!target || target->destroyed()) return;
    Component* c = target->FindComponent(listener.component);
    if (!c) {
        target->world().log().Warning("event listener: " + target->path() + " has no component " + listener.component);
        return;
    }
    const OperationInfo* op = c->type().FindOperation(listener.operation);
    if (!op) {
        target->world().log().Warning("event listener: " + listener.component + " has no operation " + listener.operation);
        return;
    }
    // A fixed argument in the listener wins over the one the event passes; monostate means none
    // was given, so the event's value goes through.
    const bool hasFixed = !std::holds_alternative<std::monostate>(listener.argument);
    op->call(c->type().self(c), hasFixed ? listener.argument : dynamicArgument);
}

}  // namespace engine
