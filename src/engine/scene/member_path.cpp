/*
 * Turns dotted text such as a.b[2] into steps, then follows the steps through type descriptions to
 * a value. ParseMemberPath knows no types and FindMember parses no text, so a path can be parsed
 * once and looked up many times. When either returns false, its steps or target may be partly
 * filled and must not be used.
 */
#include "engine/scene/member_path.hpp"

#include <charconv>

#include "engine/core/nearest_names.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

namespace {

bool ParseStep(const std::string& text, MemberStep& step) {
    // -1 stands for no index: "gears" keeps it, while "gears[2]" gives the name gears and index 2.
    step.index = -1;
    const std::size_t open = text.find('[');
    step.name = text.substr(0, open);
    if (step.name.empty() || step.name.find(']') != std::string::npos) return false;
    if (open == std::string::npos) return true;
    if (text.back() != ']') return false;
    const char* first = text.data() + open + 1;
    const char* last = text.data() + text.size() - 1;
    auto r = std::from_chars(first, last, step.index);
    // from_chars stops at the first character it cannot use, so the pointer test refuses "[2x]";
    // "[]" and "[-1]" fail as well.
    return r.ec == std::errc() && r.ptr == last && first != last && step.index >= 0;
}

std::vector<std::string> FieldNames(const TypeInfo& type) {
    std::vector<std::string> names;
    for (const FieldInfo& f : type.fields) names.push_back(f.name);
    return names;
}

}  // namespace

bool ParseMemberPath(const std::string& dotted, std::vector<MemberStep>& steps, std::string& error) {
    steps.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = dotted.find('.', start);
        const std::string part = dotted.substr(start, dot - start);
        MemberStep step;
        if (!ParseStep(part, step)) {
            error = "\"" + part + "\" is not a member name (name or name[index])";
            return false;
        }
        steps.push_back(std::move(step));
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

// A null self stays null along the whole path: types are still followed, and target.address ends
// up null.
bool FindMember(const TypeInfo& type, void* self, const std::vector<MemberStep>& steps, MemberTarget& target,
                std::string& error) {
    target = {};
    const TypeInfo* record = &type;
    void* p = self;
    for (const MemberStep& step : steps) {
        // record is null once a step has ended in something other than a record, so a further step
        // fails here.
        const FieldInfo* f = record ? record->FindField(step.name) : nullptr;
        if (!f) {
            error = "no field \"" + step.name + "\"" + (record ? " in " + record->name + DidYouMean(step.name, FieldNames(*record)) : "");
            return false;
        }
        // One step that is not serialized makes the whole path so, and likewise for settable.
        target.serialized &= f->serialized;
        target.settable &= f->settable;
        const FieldType* t = f->type;
        if (p) p = f->access(p);
        if (step.index >= 0) {
            if (t->kind != FieldKind::Array) {
                error = step.name + " is a " + std::string(t->name) + ", not an array";
                return false;
            }
            // Without an object there is no length to check, so any index passes.
            if (p) {
                const std::size_t size = t->arraySize(p);
                if (static_cast<std::size_t>(step.index) >= size) {
                    error = step.name + " has " + std::to_string(size) + " elements, no [" + std::to_string(step.index) + "]";
                    return false;
                }
                p = t->arrayAt(p, static_cast<std::size_t>(step.index));
            }
            t = t->element;
        }
        target.type = t;
        record = t->kind == FieldKind::Record ? t->record() : nullptr;
    }
    target.address = p;
    return true;
}

}  // namespace engine
