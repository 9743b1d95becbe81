/*
 * Sets up a world just to fill its type registry, then prints the requested component types in
 * name order. For each type, a freshly created instance supplies the field values shown as JSON,
 * followed by the state that is not serialized and the operations. Names the registry does not
 * know are reported on standard error and make the exit code 1, but the known ones are still
 * listed.
 */
#include "list_types.hpp"

#include <algorithm>
#include <iostream>

#include "engine/scene/field_json.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/scene/world.hpp"
#include "game_registry.hpp"

namespace rivlo::app {

namespace {

const char* ParamName(engine::ParamKind k) {
    switch (k) {
    case engine::ParamKind::None: return "";
    case engine::ParamKind::Bool: return "bool";
    case engine::ParamKind::Int: return "int";
    case engine::ParamKind::Float: return "float";
    case engine::ParamKind::String: return "text";
    }
    return "";
}

// Run-time state beside the serialized fields: what --fields can trace besides them, and
// whether an input script's `set` may change it.
void PrintState(const engine::TypeInfo& type, bool settable, const char* heading) {
    std::string line;
    // Each field that is not serialized matches exactly one value of `settable`, so the two calls
    // in Print split them without overlap.
    for (const engine::FieldInfo& f : type.fields)
        if (!f.serialized && f.settable == settable) line += (line.empty() ? "" : ", ") + f.name + " (" + f.type->name + ")";
    // Derived values are listed with the read-only state only.
    if (!settable)
        for (const engine::DerivedInfo& d : type.derived) line += (line.empty() ? "" : ", ") + d.name + " (" + d.type->name + ")";
    if (!line.empty()) std::cout << heading << ' ' << line << '\n';
}

void Print(const engine::TypeInfo& type) {
    std::cout << type.name << (type.description.empty() ? "" : ": " + type.description) << "\n";
    // A type without a factory has no instance to read values from, so its JSON block is left out.
    if (type.create) {
        std::unique_ptr<engine::Component> instance = type.create();
        std::cout << "{\"type\": \"" << type.name << "\", \"fields\": {\n"
                  << engine::FieldsToJson(type, type.self(instance.get()), "  ") << "}}\n";
    }
    PrintState(type, false, "read-only state (trace with --fields):");
    PrintState(type, true, "state (trace with --fields, set from input scripts):");
    if (!type.operations.empty()) {
        std::cout << "operations:";
        for (const auto& op : type.operations) std::cout << ' ' << op.name << '(' << ParamName(op.param) << ')';
        std::cout << '\n';
    }
    std::cout << '\n';
}

}  // namespace

int ListTypes(const std::vector<std::string>& names) {
    engine::WorldSettings settings;
    settings.settingsFile = "/dev/null";  // listing types never reads or writes settings
    engine::World world(settings);
    RegisterGameTypes(world.types());
    std::vector<const engine::TypeInfo*> types = world.types().all();
    std::sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
    int missing = 0;
    // All names are checked before anything is listed, so the errors come ahead of the types.
    for (const std::string& n : names)
        if (!world.types().Find(n)) {
            std::cerr << "rivlo types: no component type \"" << n << "\"\n";
            ++missing;
        }
    // Walking the sorted types rather than `names` prints a type once even when its name was given
    // twice.
    for (const engine::TypeInfo* t : types)
        if (names.empty() || std::find(names.begin(), names.end(), t->name) != names.end()) Print(*t);
    return missing == 0 ? 0 : 1;
}

}  // namespace rivlo::app
