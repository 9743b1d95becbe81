/*
 * Turns JSON text into dormant scene objects, templates, data assets and single field values. A
 * Reader works in two passes. The first builds objects and components and queues their field
 * values; the second writes those values, when object references can be resolved. The ReadXxx
 * functions at the end parse the text, run a Reader over it and hand back either its result or its
 * error text. The queue points into the parsed JSON document, so that document must outlive the
 * second pass. Problems gather in one string, and that string being empty is what counts as
 * success.
 */
#include "engine/scene/scene_file.hpp"

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "engine/core/json_text.hpp"
#include "engine/core/load_limits.hpp"
#include "engine/core/mathf.hpp"
#include "engine/core/text_file.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/field_json.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_registry.hpp"
#include "engine/scene/world.hpp"

namespace engine {

using Json = nlohmann::json;

namespace {

// The size limit comes from the world's configuration, so the same file can load in one world and
// be refused in another.
bool ReadText(World& world, const std::filesystem::path& file, std::string& text, std::string& error) {
    return ReadTextFile(file, text, error, world.config().limits.fileBytes);
}

// The nesting limit matters beyond parsing: BuildObject and ReadValue recurse along the JSON, so
// the depth of the document bounds the depth of their calls.
bool Parse(World& world, const std::string& text, const std::string& label, Json& out, std::string& error) {
    return ParseJsonText(text, label, world.config().limits.jsonDepth, out, error);
}

// Objects in a tree and its depth (1 for a lone object), without recursion.
std::pair<std::int64_t, std::int64_t> TreeSize(const SceneObject& root) {
    std::int64_t count = 0, deepest = 0;
    // An explicit stack of transforms still to visit, each with its level. A root with two
    // children, one of which has a child of its own, gives {4, 3}: four objects, three levels.
    std::vector<std::pair<const Transform*, std::int64_t>> open{{&root.transform(), 1}};
    while (!open.empty()) {
        auto [t, d] = open.back();
        open.pop_back();
        ++count;
        deepest = std::max(deepest, d);
        for (const Transform* c : t->children()) open.push_back({c, d + 1});
    }
    return {count, deepest};
}

// One file being read. Pass one builds objects and components; pass two fills fields, when
// every object of the file exists and references can be resolved.
class Reader {
public:
    // An empty-handed owner (null) means the objects belong to the scene; otherwise they are made
    // for that template. The folder is taken from label_, not from the parameter, which has been
    // moved from by then.
    Reader(World& world, std::string label, Template* owner)
        : world_(world), label_(std::move(label)), folder_(std::filesystem::path(label_).parent_path()), owner_(owner) {}

    // There is no separate failure flag. A problem counts only once Fail has recorded it, so code
    // that returns false without calling Fail, here or in a callee, would let a broken file pass.
    bool ok() const { return error_.empty(); }
    // Every problem found, one a line; reading goes on past a bad value, component or object
    // so that a file's problems can be fixed in one go.
    const std::string& error() const { return error_; }

    // Always returns false, so a check can end with "return Fail(...)", and functions returning a
    // pointer write "return Fail(...), nullptr". An empty `where` stands for the document itself:
    // the label "a.json" gives "a.json: /: must be text".
    bool Fail(const std::string& where, const std::string& what) {
        if (!error_.empty()) error_ += '\n';
        error_ += label_ + ": " + (where.empty() ? "/" : where) + ": " + what;
        return false;
    }

    // Pass one ----------------------------------------------------------------------------
    // `depth` is the object's nesting level, 1 for a root.
    SceneObject* BuildObject(const Json& j, const std::string& at, SceneObject* parent, std::int64_t depth) {
        if (!j.is_object()) {
            Fail(at, "an object must be a JSON object");
            return nullptr;
        }
        SceneObject* o = nullptr;
        // The two ways differ in what they require and count: an instance may leave out its name
        // and counts as its template's whole tree, while a plain object needs a non-empty name and
        // counts as one.
        if (j.contains("template")) {
            o = BuildTemplateInstance(j, at, depth);
        } else {
            if (!j.contains("name") || !j["name"].is_string() || j["name"].get_ref<const std::string&>().empty()) {
                Fail(at, "object needs a \"name\"");
                return nullptr;
            }
            // Asked before the object is made, so a file past the limits stops costing memory at
            // the limit.
            if (!CountObjects(at, 1, depth)) return nullptr;
            o = &world_.NewDormantObject(j["name"].get<std::string>(), owner_);
            // Plain children are not listed, since they are reached through their parent. A
            // template instance is listed by BuildTemplateInstance even when it is a child, and is
            // taken out later by ForgetParented.
            if (parent == nullptr) created_.push_back(o);
        }
        if (!o) return nullptr;
        // Linking comes before filling, so an object whose contents turn out bad is already part
        // of its parent's tree.
        if (parent) o->transform().SetParent(&parent->transform(), false);
        // Null here means "something was wrong", not "nothing was made": the object still exists
        // and is discarded together with its root when the file fails.
        return FillObject(j, at, *o, depth) ? o : nullptr;
    }

    // Refuses objects past the limits before they are made: `count` more objects reaching
    // `deepest` levels down.
    bool CountObjects(const std::string& at, std::int64_t count, std::int64_t deepest) {
        const LoadLimits& limits = world_.config().limits;
        // A tree that is too deep is refused without being added to the count, as none of it will
        // be made.
        if (deepest > limits.depth)
            return Fail(at, "objects are nested more than " + std::to_string(limits.depth) + " deep (the limit depth)");
        // The count keeps growing after the limit is passed, and the test below relies on it. With
        // a limit of 100 and 98 objects so far, an instance of 5 makes 103; 103 - 5 is within the
        // limit, so this is the first crossing and is reported. The next single object makes 104,
        // and 104 - 1 is already past it, so it is refused silently.
        objectCount_ += count;
        if (objectCount_ <= limits.objects) return true;
        // Said once: every object after the limit would say it again.
        if (objectCount_ - count <= limits.objects)
            Fail(at, "the file makes more than " + std::to_string(limits.objects) +
                         " objects, templates expanded (the limit objects)");
        // False without a new message is sound here because an earlier call has already recorded
        // the error.
        return false;
    }

    // Everything of an object but its creation: header, components, children, overrides.
    bool FillObject(const Json& j, const std::string& at, SceneObject& o, std::int64_t depth) {
        // A bad header does not stop the rest: `good` collects the outcome while components,
        // children and overrides are still read for their own errors.
        bool good = ReadObjectHeader(j, at, o);

        // Includes "name" and "template", which BuildObject handles before this point. A new
        // object key has to be added here as well as read somewhere, or files using it are
        // refused.
        static const std::string_view known[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                            "components", "children", "template", "overrides"};
        for (const auto& item : j.items())
            if (std::find(std::begin(known), std::end(known), std::string_view(item.key())) == std::end(known))
                good = Fail(at + "/" + item.key(), "unknown key");

        if (j.contains("components")) {
            const Json& cs = j["components"];
            if (!cs.is_array()) return Fail(at + "/components", "must be an array");
            // &= evaluates its right side even when `good` is already false, unlike &&, so the
            // components after a bad one are still built and checked.
            for (std::size_t i = 0; i < cs.size(); ++i)
                good &= BuildComponent(cs[i], at + "/components/" + std::to_string(i), o);
        }
        if (j.contains("children")) {
            const Json& ch = j["children"];
            if (!ch.is_array()) return Fail(at + "/children", "must be an array");
            for (std::size_t i = 0; i < ch.size(); ++i)
                good &= BuildObject(ch[i], at + "/children/" + std::to_string(i), &o, depth + 1) != nullptr;
        }
        // Last on purpose: an override's path may lead to a child that this same object lists, and
        // its component may be one listed above. The fields it queues also land behind those of
        // the object and its children, so they win when both set the same field.
        if (j.contains("overrides")) good &= QueueOverrides(j["overrides"], at + "/overrides", o);
        return good;
    }

    // A template's root object, made by the template itself.
    bool BuildRootInto(SceneObject& root, const Json& j, const std::string& at) {
        // Listed so that FindByPath can resolve references that start with the root's name. The
        // root stays the template's own; ReadTemplateFile never discards it through this list.
        created_.push_back(&root);
        // The root already exists but still counts as the first object, at level 1. Its name is
        // not read here, because the template received it on construction.
        return CountObjects(at, 1, 1) && FillObject(j, at, root, 1);
    }

    // Copies a loaded template's tree instead of building from JSON. The instance's other keys,
    // such as extra components, children and overrides, are applied afterwards by FillObject, on
    // top of the copy.
    SceneObject* BuildTemplateInstance(const Json& j, const std::string& at, std::int64_t depth) {
        if (!j["template"].is_string()) return Fail(at + "/template", "must be a template file path"), nullptr;
        std::string path = j["template"].get<std::string>();
        std::string error;
        std::shared_ptr<Template> tpl = world_.assets().LoadTemplate(path, folder_);
        if (!tpl) return Fail(at + "/template", "cannot load template " + path + " (see the log)"), nullptr;
        NoteUse(*tpl);
        // The whole tree is measured before copying, so one short line in a file cannot go round
        // the limits. A template 3 levels deep placed at level 2 reaches level 2 - 1 + 3 = 4,
        // since its root takes the place of the instance itself.
        const auto [count, treeDepth] = TreeSize(tpl->root());
        if (!CountObjects(at, count, depth - 1 + treeDepth)) return nullptr;
        keep_.push_back(tpl);
        SceneObject& o = world_.CopyDormant(tpl->root(), owner_);
        // It is listed before the name is checked, so that a copy whose name is refused can still
        // be found and discarded.
        created_.push_back(&o);  // detached again below when it has a parent
        if (j.contains("name")) {
            if (!j["name"].is_string()) return Fail(at + "/name", "must be text"), nullptr;
            o.SetName(j["name"].get<std::string>());
        }
        return &o;
    }

    // Used for objects and for overrides alike. A key that is absent changes nothing, which lets
    // an instance keep what its template set. Reading stops at the first bad value, and the values
    // before it have then already been applied.
    bool ReadObjectHeader(const Json& j, const std::string& at, SceneObject& o) {
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) return Fail(at + "/tag", "must be text");
            o.SetTag(j["tag"].get<std::string>());
        }
        if (j.contains("layer")) {
            // The range matches the 32 bits of a LayerMask, where layer n is bit n.
            int layer = -1;
            if (!JsonToInt(j["layer"], layer) || layer < 0 || layer > 31)
                return Fail(at + "/layer", "must be a whole number from 0 to 31");
            o.SetLayer(layer);
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) return Fail(at + "/active", "must be true or false");
            o.SetActive(j["active"].get<bool>());
        }
        // Shared by position and scale. Nothing leaks from one to the other, because a successful
        // ReadVector sets all three parts.
        Vector3 v;
        if (j.contains("position")) {
            if (!ReadVector(j["position"], at + "/position", &v.x, 3)) return false;
            o.transform().SetLocalPosition(v);
        }
        if (j.contains("rotation")) {
            if (!ReadRotation(j["rotation"], at + "/rotation", o)) return false;
        }
        if (j.contains("scale")) {
            if (!ReadVector(j["scale"], at + "/scale", &v.x, 3)) return false;
            o.transform().SetLocalScale(v);
        }
        return true;
    }

    // Four numbers in an array are quaternion parts and are normalized, so they need not have unit
    // length. Anything else is read as three Euler angles, which means an object with a "w" key is
    // refused as having an unknown key.
    bool ReadRotation(const Json& j, const std::string& at, SceneObject& o) {
        if (j.is_array() && j.size() == 4) {
            Quaternion q;
            float f[4];
            if (!ReadVector(j, at, f, 4)) return false;
            q = Quaternion(f[0], f[1], f[2], f[3]);
            o.transform().SetLocalRotation(q.Normalized());
            return true;
        }
        Vector3 e;
        if (!ReadVector(j, at, &e.x, 3)) return false;
        o.transform().SetLocalEulerAngles(e);
        return true;
    }

    // Adds the component now but only queues its fields, because they may refer to objects further
    // down the file that do not exist yet.
    bool BuildComponent(const Json& j, const std::string& at, SceneObject& o) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            return Fail(at, "a component needs a \"type\"");
        const std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = world_.types().Find(typeName);
        if (!type || !type->isComponent) return Fail(at + "/type", "unknown component type \"" + typeName + "\"");
        // A type can be registered as a component and still have no create function; calling an
        // empty one must be avoided here.
        if (!type->create) return Fail(at + "/type", "component type \"" + typeName + "\" cannot be made from a file");
        // Checked before the component is added, so a misspelt key leaves the object as it was.
        for (auto& [k, v] : j.items())
            if (k != "type" && k != "enabled" && k != "fields") return Fail(at + "/" + k, "unknown key");
        Component& c = o.AddComponent(type->create(), *type);
        if (j.contains("enabled")) {
            if (!j["enabled"].is_boolean()) return Fail(at + "/enabled", "must be true or false");
            c.SetEnabled(j["enabled"].get<bool>());
        }
        if (j.contains("fields")) {
            if (!j["fields"].is_object()) return Fail(at + "/fields", "must be a JSON object");
            // Keeps a pointer into the JSON document, not a copy. The document must stay alive and
            // unchanged until FillFields has run.
            pending_.push_back({&c, &o, &j["fields"], at + "/fields"});
        }
        return true;
    }

    // Changes objects that already exist below `instance`. Transform values, active and enabled
    // take effect at once, while component fields wait for pass two. The first bad override ends
    // the list, so those after it are not looked at.
    bool QueueOverrides(const Json& list, const std::string& at, SceneObject& instance) {
        if (!list.is_array()) return Fail(at, "must be an array");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& ov = list[i];
            std::string here = at + "/" + std::to_string(i);
            if (!ov.is_object()) return Fail(here, "an override must be a JSON object");
            SceneObject* target = &instance;
            if (ov.contains("path")) {
                if (!ov["path"].is_string()) return Fail(here + "/path", "must be text");
                std::string p = ov["path"].get<std::string>();
                // The path starts below the instance and leaves out the instance's own name. No
                // path, or an empty one, means the instance itself.
                Transform* t = p.empty() ? &instance.transform() : instance.transform().Find(p);
                if (!t) return Fail(here + "/path", "no object \"" + p + "\" in the template");
                target = &t->sceneObject();
            }
            // This check has to come before ReadObjectHeader, which would also accept "tag" and
            // "layer"; an override that names either is stopped here.
            for (auto& [k, v] : ov.items())
                if (k != "path" && k != "component" && k != "fields" && k != "active" && k != "position" &&
                    k != "rotation" && k != "scale" && k != "enabled")
                    return Fail(here + "/" + k, "unknown key");
            if (!ReadObjectHeader(ov, here, *target)) return false;
            if (ov.contains("component")) {
                if (!ov["component"].is_string()) return Fail(here + "/component", "must be a component type name");
                std::string typeName = ov["component"].get<std::string>();
                // An override adjusts a component that is there and does not add one; additions go
                // in the object's "components".
                Component* c = target->FindComponent(typeName);
                if (!c) return Fail(here + "/component", target->path() + " has no component " + typeName);
                if (ov.contains("enabled")) {
                    if (!ov["enabled"].is_boolean()) return Fail(here + "/enabled", "must be true or false");
                    c->SetEnabled(ov["enabled"].get<bool>());
                }
                if (ov.contains("fields")) {
                    if (!ov["fields"].is_object()) return Fail(here + "/fields", "must be a JSON object");
                    pending_.push_back({c, target, &ov["fields"], here + "/fields"});
                }
            } else if (ov.contains("fields")) {
                // Without a component there is no type to look the field names up in.
                return Fail(here + "/fields", "fields need a \"component\"");
            }
        }
        return true;
    }

    // Pass two ----------------------------------------------------------------------------
    bool FillFields() {
        bool good = true;
        // The queue order decides who wins: a later entry overwrites the same field set by an
        // earlier one, which is how an override beats the values listed on the object itself.
        for (const Pending& p : pending_) {
            const TypeInfo& type = p.component->type();
            // The field accessors expect the address of the concrete type, which can differ from
            // the Component pointer, so the type does the conversion.
            void* self = type.self(p.component);
            good &= ReadRecordFields(type, *p.fields, p.at, self, p.object);
        }
        return good;
    }

    // The common path for components, nested records, inline assets and data asset files. Fields
    // the JSON leaves out keep their present value, and a bad field does not keep the others from
    // being read. `context` is the object whose fields are being filled, used to resolve object
    // paths, or null when there is none.
    bool ReadRecordFields(const TypeInfo& type, const Json& fields, const std::string& at, void* self,
                          SceneObject* context) {
        if (!fields.is_object()) return Fail(at, type.name + " must be a JSON object of fields");
        bool good = true;
        for (auto& [k, v] : fields.items()) {
            const FieldInfo* f = type.FindField(k);
            // A field that exists but is not serialized gets the same message as an unknown one,
            // so a file cannot set runtime state.
            if (!f || !f->serialized)
                good = Fail(at + "/" + k, type.name + " has no field \"" + k + "\"");
            else if (const FieldRule* rule = RuleOf(type, *f))
                good &= ReadRuledValue(*f, *rule, v, at + "/" + k, f->access(self), context);
            else
                good &= ReadValue(*f->type, v, at + "/" + k, f->access(self), context);
        }
        return good;
    }

    // A value the engine knows the sensible range of: past a capacity limit, or out of range
    // when validating strictly, it is an error; else a warning, and the field keeps what it had.
    static const FieldRule* RuleOf(const TypeInfo& type, const FieldInfo& f) {
        // The index comes from the field's address, so `f` must be the element inside type.fields
        // and not a copy of it. Rules stand at the same index as their field, and the list may be
        // shorter: with 5 fields and 3 rules, the field at index 4 has none.
        const auto index = static_cast<std::size_t>(&f - type.fields.data());
        return index < type.fieldRules.size() && type.fieldRules[index].active ? &type.fieldRules[index] : nullptr;
    }

    bool ReadRuledValue(const FieldInfo& f, const FieldRule& rule, const Json& j, const std::string& at, void* dst,
                        SceneObject* context) {
        // Sized for the largest type that may have a rule, a Vector4. The value is saved and
        // restored as raw bytes, so a rule must not be put on a larger type or on one that owns
        // memory, such as a string.
        alignas(double) unsigned char saved[sizeof(Vector4)];
        const std::size_t size = RuledValueSize(*f.type);
        std::memcpy(saved, dst, size);
        // The new value is written straight into the field because CheckFieldRule examines it
        // there; that is why the old one had to be saved first.
        if (!ReadValue(*f.type, j, at, dst, context)) return false;
        const std::string problem = CheckFieldRule(rule, *f.type, dst, world_.config().limits);
        if (problem.empty()) return true;
        // On this path the refused value stays in the field, as the error makes the whole read
        // fail. Strictness has no say over capacity limits, which are errors either way.
        if (rule.limit || world_.config().strictValues) return Fail(at, j.dump() + ": " + problem);
        // Restored before the message is built, so that the "using" part shows the value really in
        // effect. If the field held 5 and the file says -3, the warning names -3 and ends with
        // "using 5".
        std::memcpy(dst, saved, size);
        world_.log().Warning(label_ + ": " + at + ": " + j.dump() + ": " + problem + "; using " + ValueToJson(*f.type, dst));
        return true;
    }

    // Two separate checks give two separate messages: 2.5, and also 2.0, is not a whole number in
    // JSON terms, while 3000000000 is one but does not fit an int.
    bool ReadInt(const Json& j, const std::string& at, int& out) {
        if (!j.is_number_integer()) return Fail(at, "must be a whole number");
        if (!JsonToInt(j, out)) return Fail(at, "the number " + j.dump() + " is out of range for a whole number");
        return true;
    }

    // Whole numbers are accepted too. 1e39 is a valid JSON number but lies beyond the largest
    // float, about 3.4e38, so it is refused instead of becoming infinity.
    bool ReadFloat(const Json& j, const std::string& at, float& out) {
        if (!j.is_number()) return Fail(at, "must be a number");
        if (!JsonToFloat(j, out)) return Fail(at, "the number " + j.dump() + " is out of range for a float");
        return true;
    }

    // Writes `n` floats in a row from `out`; callers pass the address of x, which relies on the
    // parts lying side by side. `n` is at most 4, the number of key names below. On failure the
    // parts before the bad one may already be written.
    bool ReadVector(const Json& j, const std::string& at, float* out, int n) {
        if (j.is_array()) {
            if (static_cast<int>(j.size()) != n) return Fail(at, "needs " + std::to_string(n) + " numbers");
            for (int i = 0; i < n; ++i) {
                if (!ReadFloat(j[static_cast<std::size_t>(i)], at + "/" + std::to_string(i), out[i])) return false;
            }
            return true;
        }
        if (j.is_object()) {
            static const std::string_view names[] = {"x", "y", "z", "w"};
            for (int i = 0; i < n; ++i) {
                // A part without a key becomes 0 and does not keep its old value: {"y": 2} read
                // into (5, 5, 5) gives (0, 2, 0).
                out[i] = 0;
                if (auto it = j.find(names[i]); it != j.end()) {
                    if (!ReadFloat(*it, at + "/" + std::string(names[i]), out[i])) return false;
                }
            }
            // Only the first `n` names count as known, so "w" is an error in a vector of three.
            for (const auto& item : j.items())
                if (std::find(names, names + n, std::string_view(item.key())) == names + n)
                    return Fail(at + "/" + item.key(), "unknown key");
            return true;
        }
        return Fail(at, "needs " + std::to_string(n) + " numbers");
    }

    bool ReadColor(const Json& j, const std::string& at, Color& c) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            if (s.size() != 7 && s.size() != 9) return Fail(at, "colour text must be #RRGGBB or #RRGGBBAA");
            // Alpha starts at 255, so the short form without alpha digits is opaque.
            unsigned v[4] = {0, 0, 0, 255};
            // Steps over the pairs of digits, with i + 1 skipping the #. For #FF8000 the pairs
            // start at 1, 3 and 5 and give 255, 128 and 0, so the colour is (1, 0.502, 0, 1).
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                if (s[0] != '#') return Fail(at, "colour text must start with #");
                try {
                    v[i / 2] = static_cast<unsigned>(std::stoul(s.substr(i + 1, 2), nullptr, 16));
                } catch (...) {
                    return Fail(at, "colour text has a bad hexadecimal digit");
                }
            }
            c = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
            return true;
        }
        // Three numbers are taken as an opaque colour; ReadVector with four parts would refuse
        // them.
        if (j.is_array() && j.size() == 3) {
            float f[3];
            if (!ReadVector(j, at, f, 3)) return false;
            c = Color(f[0], f[1], f[2], 1);
            return true;
        }
        // An object comes through here too, so its keys are x, y, z and w, standing for the four
        // colour parts in that order.
        float f[4];
        if (!ReadVector(j, at, f, 4)) return false;
        c = Color(f[0], f[1], f[2], f[3]);
        return true;
    }

    // Takes either the array of keys itself or an object holding it under "keys". The keys are
    // passed on in file order; nothing here sorts them.
    bool ReadCurve(const Json& j, const std::string& at, Curve& out) {
        const Json* keys = &j;
        if (j.is_object()) {
            if (!j.contains("keys")) return Fail(at, "a curve needs \"keys\"");
            keys = &j["keys"];
        }
        if (!keys->is_array()) return Fail(at, "curve keys must be an array");
        std::vector<Keyframe> ks;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            const Json& k = (*keys)[i];
            std::string here = at + "/" + std::to_string(i);
            Keyframe kf;
            if (k.is_array()) {
                if (k.size() != 2 && k.size() != 4) return Fail(here, "a key is [time, value] or [time, value, in, out]");
                // The zeros serve the short form: [0.5, 1] becomes time 0.5 and value 1 with both
                // tangents 0.
                float f[4] = {0, 0, 0, 0};
                for (std::size_t n = 0; n < k.size(); ++n) {
                    if (!ReadFloat(k[n], here + "/" + std::to_string(n), f[n])) return false;
                }
                kf = {f[0], f[1], f[2], f[3]};
            } else if (k.is_object()) {
                // A missing key counts as success and leaves the Keyframe's default for that part.
                auto num = [&](const char* n, float& dst) {
                    if (!k.contains(n)) return true;
                    return ReadFloat(k[n], here + "/" + n, dst);
                };
                if (!num("time", kf.time) || !num("value", kf.value) || !num("inTangent", kf.inTangent) ||
                    !num("outTangent", kf.outTangent))
                    return false;
            } else {
                return Fail(here, "a key is an array or an object");
            }
            ks.push_back(kf);
        }
        // Assigned only after the last key has been read, so a bad key leaves the previous curve
        // whole.
        out = Curve(std::move(ks));
        return true;
    }

    SceneObject* FindByPath(const std::string& path, SceneObject* context) {
        // Relative to the file: the first name is one of its roots (or, in a template
        // instance, the instance's own root); then anything already in the world.
        std::string first = path.substr(0, path.find('/'));
        // "Car/Wheel/Hub" splits into "Car" and "Wheel/Hub". A plain "Car" leaves nothing over,
        // and the root itself is the answer.
        std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : std::string();
        auto under = [&](SceneObject* root) -> SceneObject* {
            if (rest.empty()) return root;
            Transform* t = root->transform().Find(rest);
            return t ? &t->sceneObject() : nullptr;
        };
        // Built once from the list as it stands, so no path may be looked up before pass one is
        // over: roots added later would be missing from the map.
        if (rootsByName_.empty())
            for (SceneObject* r : created_) rootsByName_[r->name()].push_back(r);
        // Roots may share a name. They are tried in the order they were made, and the first that
        // has the rest of the path wins: with two roots "Car", "Car/Wheel" finds the second if the
        // first has no "Wheel".
        if (auto named = rootsByName_.find(first); named != rootsByName_.end())
            for (SceneObject* r : named->second)
                if (SceneObject* o = under(r)) return o;
        // `context` is null for data assets and for single values, where the search goes straight
        // on to the world.
        if (context) {
            SceneObject* root = &context->transform().root().sceneObject();
            if (root->name() == first)
                if (SceneObject* o = under(root)) return o;
        }
        return world_.Find(path);
    }

    // True with a null `out` means the file said null, which is a valid empty reference, so
    // callers must test `out` before using it. `component` receives the type name if one is given;
    // callers that pass null for it have no use for one, and a "component" key is then an error.
    bool ReadObjectRef(const Json& j, const std::string& at, SceneObject* context, SceneObject*& out,
                       std::string* component) {
        out = nullptr;
        if (j.is_null()) return true;
        std::string path;
        if (j.is_string()) {
            path = j.get<std::string>();
        } else if (j.is_object() && j.contains("object") && j["object"].is_string()) {
            path = j["object"].get<std::string>();
            for (auto& [k, v] : j.items())
                if (k != "object" && k != "component") return Fail(at + "/" + k, "unknown key");
            if (j.contains("component")) {
                if (!component || !j["component"].is_string()) return Fail(at + "/component", "not expected here");
                *component = j["component"].get<std::string>();
            }
        } else {
            return Fail(at, "a reference is an object path or {\"object\": path, \"component\": type}");
        }
        out = FindByPath(path, context);
        if (!out) return Fail(at, "no object \"" + path + "\"");
        return true;
    }

    // Writes one JSON value into the memory at `dst`, which must hold a constructed object of
    // exactly the type that `t` describes, as the casts check nothing. Arrays, records and inline
    // assets recurse through here. After a false return the value may be partly written, so the
    // caller should not go on using it.
    bool ReadValue(const FieldType& t, const Json& j, const std::string& at, void* dst, SceneObject* context) {
        switch (t.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) return Fail(at, "must be true or false");
            *static_cast<bool*>(dst) = j.get<bool>();
            return true;
        case FieldKind::Int: return ReadInt(j, at, *static_cast<int*>(dst));
        case FieldKind::Float: return ReadFloat(j, at, *static_cast<float*>(dst));
        case FieldKind::Double:
            // No range check as for Float, because the JSON library already holds such numbers as
            // doubles.
            if (!j.is_number()) return Fail(at, "must be a number");
            *static_cast<double*>(dst) = j.get<double>();
            return true;
        case FieldKind::String:
            if (!j.is_string()) return Fail(at, "must be text");
            *static_cast<std::string*>(dst) = j.get<std::string>();
            return true;
        case FieldKind::Vector2: return ReadVector(j, at, &static_cast<Vector2*>(dst)->x, 2);
        case FieldKind::Vector3: return ReadVector(j, at, &static_cast<Vector3*>(dst)->x, 3);
        case FieldKind::Vector4: return ReadVector(j, at, &static_cast<Vector4*>(dst)->x, 4);
        case FieldKind::Quaternion: {
            auto* q = static_cast<Quaternion*>(dst);
            // The same two forms as ReadRotation: four numbers for a quaternion, otherwise three
            // Euler angles.
            if (j.is_array() && j.size() == 4) {
                float f[4];
                if (!ReadVector(j, at, f, 4)) return false;
                *q = Quaternion(f[0], f[1], f[2], f[3]).Normalized();
                return true;
            }
            Vector3 e;
            if (!ReadVector(j, at, &e.x, 3)) return false;
            *q = Quaternion::Euler(e);
            return true;
        }
        case FieldKind::Color: return ReadColor(j, at, *static_cast<Color*>(dst));
        case FieldKind::Color32: {
            Color c;
            // In an array the parts are bytes from 0 to 255, not fractions as in a Color: [255,
            // 128, 0] is orange. With three numbers alpha keeps Color32's own default. The result
            // is built aside and stored only when each part is good.
            if (j.is_array()) {
                Color32 out;
                std::uint8_t* p[4] = {&out.r, &out.g, &out.b, &out.a};
                if (j.size() != 3 && j.size() != 4) return Fail(at, "needs 3 or 4 whole numbers from 0 to 255");
                for (std::size_t i = 0; i < j.size(); ++i) {
                    int v = -1;
                    if (!JsonToInt(j[i], v) || v < 0 || v > 255)
                        return Fail(at + "/" + std::to_string(i), "must be a whole number from 0 to 255");
                    *p[i] = static_cast<std::uint8_t>(v);
                }
                *static_cast<Color32*>(dst) = out;
                return true;
            }
            if (!ReadColor(j, at, c)) return false;
            // Text passes through floats on its way, and rounding brings back the exact byte: 128
            // / 255 * 255 might come out just under 128, which a plain cast would cut to 127. The
            // clamp keeps a part such as 2.0 at 255 where the cast could not hold it.
            auto b = [](float f) { return static_cast<std::uint8_t>(std::lround(mathf::Clamp01(f) * 255.0f)); };
            *static_cast<Color32*>(dst) = Color32{b(c.r), b(c.g), b(c.b), b(c.a)};
            return true;
        }
        case FieldKind::Bounds: {
            if (!j.is_object()) return Fail(at, "bounds are {\"center\": [x,y,z], \"size\": [x,y,z]}");
            // The bounds are replaced as a whole: a missing center or size takes the default of
            // Vector3, not the field's old value.
            Vector3 c, s;
            for (auto& [k, v] : j.items())
                if (k != "center" && k != "size") return Fail(at + "/" + k, "unknown key");
            if (j.contains("center") && !ReadVector(j["center"], at + "/center", &c.x, 3)) return false;
            if (j.contains("size") && !ReadVector(j["size"], at + "/size", &s.x, 3)) return false;
            *static_cast<Bounds*>(dst) = Bounds(c, s);
            return true;
        }
        case FieldKind::Curve: return ReadCurve(j, at, *static_cast<Curve*>(dst));
        case FieldKind::LayerMask: {
            auto* m = static_cast<LayerMask*>(dst);
            if (j.is_number_integer()) {
                // Numbers stored as unsigned must be compared as unsigned. Read as signed,
                // 18446744073709551615 would turn into -1 and pass for "every layer".
                if (j.is_number_unsigned() ? j.get<std::uint64_t>() > 0xFFFFFFFFu
                                           : j.get<std::int64_t>() < -1 || j.get<std::int64_t>() > 0xFFFFFFFF)
                    return Fail(at, "a layer mask number is from 0 to 4294967295 (or -1 for every layer)");
                // The cast turns -1 into 4294967295, all 32 bits set, so both spellings mean every
                // layer.
                m->value = static_cast<std::uint32_t>(j.get<std::int64_t>());
                return true;
            }
            if (!j.is_array()) return Fail(at, "a layer mask is a number or an array of layers");
            // Starts from no layers, so an empty array clears the mask, and [0, 3] gives 1 + 8 =
            // 9.
            m->value = 0;
            for (std::size_t i = 0; i < j.size(); ++i) {
                int layer = -1;
                if (!JsonToInt(j[i], layer) || layer < 0 || layer > 31)
                    return Fail(at + "/" + std::to_string(i), "a layer is a whole number from 0 to 31");
                m->value |= 1u << layer;
            }
            return true;
        }
        case FieldKind::Enum: {
            if (j.is_string()) {
                std::string s = j.get<std::string>();
                for (const EnumEntry& e : t.enumEntries)
                    if (s == e.name) {
                        // Stored through the type's own setter, since this code does not know how
                        // wide the enum is in memory.
                        t.setEnum(dst, e.value);
                        return true;
                    }
                std::string names;
                for (const EnumEntry& e : t.enumEntries) names += (names.empty() ? "" : ", ") + std::string(e.name);
                return Fail(at, "\"" + s + "\" is not one of " + names);
            }
            // A number is accepted only if it is the value of one of the entries, so sums of flags
            // without an entry of their own are refused.
            if (int v = 0; JsonToInt(j, v)) {
                for (const EnumEntry& e : t.enumEntries)
                    if (e.value == v) {
                        t.setEnum(dst, v);
                        return true;
                    }
                return Fail(at, "no such value " + std::to_string(v));
            }
            // Reached by whole numbers too large for an int; without this line they would get the
            // misleading message that a name is needed.
            if (j.is_number_integer()) return Fail(at, "no such value " + j.dump());
            return Fail(at, "must be a name");
        }
        case FieldKind::Array: {
            if (!j.is_array()) return Fail(at, "must be an array");
            // Checked before the resize, so an oversized list does not make the field allocate.
            if (static_cast<std::int64_t>(j.size()) > world_.config().limits.arrayLength)
                return Fail(at, "the array has " + std::to_string(j.size()) + " elements, more than the limit arrayLength=" +
                                    std::to_string(world_.config().limits.arrayLength));
            t.arrayResize(dst, j.size());
            for (std::size_t i = 0; i < j.size(); ++i)
                if (!ReadValue(*t.element, j[i], at + "/" + std::to_string(i), t.arrayAt(dst, i), context)) return false;
            return true;
        }
        case FieldKind::Record:
            if (!ReadRecordFields(*t.record(), j, at, dst, context)) return false;
            // Runs only when the record was read without error, so the hook can count on its
            // fields having been accepted.
            if (t.afterRead) t.afterRead(dst);
            return true;
        case FieldKind::ObjectRef: {
            // Needs no initial value, because ReadObjectRef sets it to null before anything else.
            SceneObject* o;
            if (!ReadObjectRef(j, at, context, o, nullptr)) return false;
            *static_cast<SceneObject**>(dst) = o;
            return true;
        }
        case FieldKind::TransformRef: {
            SceneObject* o;
            if (!ReadObjectRef(j, at, context, o, nullptr)) return false;
            *static_cast<Transform**>(dst) = o ? &o->transform() : nullptr;
            return true;
        }
        case FieldKind::ComponentRef: {
            SceneObject* o;
            std::string typeName;
            if (!ReadObjectRef(j, at, context, o, &typeName)) return false;
            if (!o) {
                t.setComponent(dst, nullptr);
                return true;
            }
            // With only a path, the field's own type decides which component is looked for; a type
            // name in the file picks that component instead.
            Component* c = typeName.empty() ? t.findComponent(*o) : o->FindComponent(typeName);
            if (c) t.setComponent(dst, c);
            // Reading the field back shows whether the setter took the component. If it holds
            // anything other than `c`, for instance because the named component is of a type the
            // field cannot hold, the reference is reported as an error.
            if (!c || t.getComponent(dst) != c)
                return Fail(at, o->path() + " has no " + (typeName.empty() ? std::string(t.name) : typeName) + " component");
            return true;
        }
        case FieldKind::TemplateRef: {
            auto* p = static_cast<std::shared_ptr<Template>*>(dst);
            if (j.is_null()) {
                p->reset();
                return true;
            }
            if (!j.is_string()) return Fail(at, "must be a template file path");
            *p = world_.assets().LoadTemplate(j.get<std::string>(), folder_);
            if (!*p) return Fail(at, "cannot load template " + j.get<std::string>() + " (see the log)");
            NoteUse(**p);
            return true;
        }
        case FieldKind::AssetRef: {
            if (j.is_null()) {
                t.setAsset(dst, nullptr);
                return true;
            }
            // Only types that can create an instance and describe it as a record may be written
            // inline; for others an object falls through to the message asking for a path.
            if (j.is_object() && t.createAsset && t.record) {
                // An asset written inline: a private instance of the record.
                std::shared_ptr<void> a = t.createAsset();
                // The same context is passed on, so object references inside the inline asset
                // resolve as they would in the component that holds it. The asset reaches the
                // field only after its record was read in full.
                if (!ReadRecordFields(*t.record(), j, at, a.get(), context)) return false;
                if (t.record()->setSourceLocation) t.record()->setSourceLocation(a.get(), label_ + ": " + at);
                t.setAsset(dst, a);
                return true;
            }
            if (!j.is_string()) return Fail(at, "must be an asset file path");
            std::shared_ptr<void> a = world_.assets().LoadAs(t.assetType, j.get<std::string>(), &t, folder_);
            if (!a) return Fail(at, "cannot load " + std::string(t.name) + " asset " + j.get<std::string>() + " (see the log)");
            t.setAsset(dst, a);
            return true;
        }
        case FieldKind::Event: {
            if (!j.is_array()) return Fail(at, "an event is an array of listeners");
            auto* list = t.sceneListeners(dst);
            // The listeners in the file replace those already there; an override therefore has to
            // list again the ones it wants to keep.
            list->clear();
            for (std::size_t i = 0; i < j.size(); ++i) {
                const Json& l = j[i];
                std::string here = at + "/" + std::to_string(i);
                if (!l.is_object() || !l.contains("object") || !l.contains("component") || !l.contains("operation"))
                    return Fail(here, "a listener is {\"object\", \"component\", \"operation\"[, \"argument\"]}");
                for (auto& [k, v] : l.items())
                    if (k != "object" && k != "component" && k != "operation" && k != "argument")
                        return Fail(here + "/" + k, "unknown key");
                if (!l["object"].is_string() || !l["component"].is_string() || !l["operation"].is_string())
                    return Fail(here, "object, component and operation must be text");
                SceneListener sl;
                SceneObject* target = FindByPath(l["object"].get<std::string>(), context);
                if (!target) return Fail(here + "/object", "no object \"" + l["object"].get<std::string>() + "\"");
                // A handle and not a pointer, so the listener can tell when its target has been
                // destroyed.
                sl.target = target->handle();
                sl.component = l["component"].get<std::string>();
                sl.operation = l["operation"].get<std::string>();
                const TypeInfo* type = world_.types().Find(sl.component);
                if (!type) return Fail(here + "/component", "unknown component type \"" + sl.component + "\"");
                // Resolved at load time so that a misspelt operation is reported with its place in
                // the file and not when the event fires. The listener itself keeps the names.
                const OperationInfo* op = type->FindOperation(sl.operation);
                if (!op) return Fail(here + "/operation", sl.component + " has no public operation \"" + sl.operation + "\"");
                if (l.contains("argument")) {
                    const Json& a = l["argument"];
                    // The operation's parameter, not the look of the JSON, decides which type is
                    // stored: for a Float operation the argument 1 is kept as the float 1.
                    switch (op->param) {
                    case ParamKind::None: return Fail(here + "/argument", sl.operation + " takes no argument");
                    case ParamKind::Bool:
                        if (!a.is_boolean()) return Fail(here + "/argument", "must be true or false");
                        sl.argument = a.get<bool>();
                        break;
                    case ParamKind::Int: {
                        int v = 0;
                        if (!JsonToInt(a, v)) return Fail(here + "/argument", "must be a whole number");
                        sl.argument = v;
                        break;
                    }
                    case ParamKind::Float: {
                        float v = 0;
                        if (!ReadFloat(a, here + "/argument", v)) return false;
                        sl.argument = v;
                        break;
                    }
                    case ParamKind::String:
                        if (!a.is_string()) return Fail(here + "/argument", "must be text");
                        sl.argument = a.get<std::string>();
                        break;
                    }
                }
                list->push_back(std::move(sl));
            }
            return true;
        }
        }
        // Each case above returns, so this is reached only by a kind without a case, such as one
        // newly added to FieldKind.
        return Fail(at, "unsupported field kind");
    }

    // Roots made by this reader (scene roots, or the copies of template instances).
    std::vector<SceneObject*>& created() { return created_; }
    // Template files the file read, each once, in the order first read.
    const std::vector<std::filesystem::path>& used() const { return used_; }
    void NoteUse(const Template& t) {
        // A template without a source did not come from a file, so there is nothing to note.
        if (!t.source.empty() && std::find(used_.begin(), used_.end(), t.source) == used_.end())
            used_.push_back(t.source);
    }
    // Leaves only real roots in the list. In a scene it must run after the objects are built and
    // before fields are filled or anything is discarded: otherwise a template instance placed as a
    // child would be found by name, handed out and destroyed as if it were a root.
    void ForgetParented() {
        created_.erase(std::remove_if(created_.begin(), created_.end(),
                                      [](SceneObject* o) { return o->transform().parent() != nullptr; }),
                       created_.end());
    }

private:
    // One "fields" object waiting for pass two, with the component it belongs to, the object that
    // its paths are resolved from, and its place in the file for messages.
    struct Pending {
        Component* component;
        SceneObject* object;
        const Json* fields;
        std::string at;
    };
    World& world_;
    // Must stay declared above folder_, which is initialized from it: members are initialized in
    // the order of declaration.
    std::string label_;
    std::filesystem::path folder_;  // the file's own folder, where asset paths may also point
    // Null except when a template file is read; passed on with each object that is made or copied.
    Template* owner_;
    std::string error_;
    std::vector<SceneObject*> created_;
    // The roots by name, built at the first reference (when every root exists), so that
    // resolving references stays linear in the size of the file.
    std::unordered_map<std::string, std::vector<SceneObject*>> rootsByName_;
    std::vector<Pending> pending_;
    // Holds a share of each instantiated template until the reader is gone; the local pointer in
    // BuildTemplateInstance lets go when that call ends.
    std::vector<std::shared_ptr<Template>> keep_;
    std::vector<std::filesystem::path> used_;
    // Objects made or refused so far over the whole file, with templates counted at their full
    // size.
    std::int64_t objectCount_ = 0;
};

}  // namespace

// Expects roots only, so a list from a Reader goes through ForgetParented first. The list is
// emptied because its pointers no longer lead to anything.
void DiscardDormant(World& world, std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots) world.DestroyNow(*r);
    roots.clear();
}

bool ReadSceneText(World& world, const std::string& text, const std::string& fileLabel, SceneFileContent& out,
                   std::string& error) {
    // Roots and templates are filled in only at the very end, so after a failure the caller finds
    // both empty.
    out = {};
    Json j;
    if (!Parse(world, text, fileLabel, j, error)) return false;
    // Declared after `j`, and so destroyed before it, because the reader's queue points into that
    // document.
    Reader r(world, fileLabel, nullptr);
    // Undoes the objects made so far. The error text is taken over first; then nested instances
    // are dropped from the list, so that each tree is destroyed once, from its root.
    auto fail = [&] {
        error = r.error();
        r.ForgetParented();
        DiscardDormant(world, r.created());
        return false;
    };
    if (!j.is_object()) return r.Fail("", "a scene file is a JSON object"), fail();
    for (auto& [k, v] : j.items())
        if (k != "scene" && k != "objects") return r.Fail("/" + k, "unknown key"), fail();
    // The file's name without folder and extension is the default: "levels/dock.json" gives
    // "dock".
    out.sceneName = std::filesystem::path(fileLabel).stem().string();
    if (j.contains("scene")) {
        if (!j["scene"].is_string()) return r.Fail("/scene", "must be text"), fail();
        out.sceneName = j["scene"].get<std::string>();
    }
    if (j.contains("objects")) {
        const Json& objs = j["objects"];
        if (!objs.is_array()) return r.Fail("/objects", "must be an array"), fail();
        // The result is ignored on purpose: the reader remembers the errors, and the objects after
        // a bad one are still read for theirs.
        for (std::size_t i = 0; i < objs.size(); ++i) r.BuildObject(objs[i], "/objects/" + std::to_string(i), nullptr, 1);
    }
    r.ForgetParented();
    // Runs even when pass one found problems, so that bad field values are reported in the same
    // go; only the test below decides whether the scene is kept.
    r.FillFields();
    if (!r.ok()) return fail();
    // The roots are handed over still dormant; nothing here starts them.
    out.roots = r.created();
    out.templates = r.used();
    return true;
}

bool ReadSceneFile(World& world, const std::filesystem::path& file, SceneFileContent& out, std::string& error) {
    std::string text;
    if (!ReadText(world, file, text, error)) return false;
    return ReadSceneText(world, text, file.string(), out, error);
}

// Checks the outer shape first, while there is no Template or Reader yet, so these messages are
// put together by hand in the same form that Fail uses.
std::shared_ptr<Template> ReadTemplateFile(World& world, const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!ReadText(world, file, text, error)) return nullptr;
    Json j;
    if (!Parse(world, text, file.string(), j, error)) return nullptr;
    if (!j.is_object() || !j.contains("root") || !j["root"].is_object()) {
        error = file.string() + ": /: a template file is {\"root\": {object}}";
        return nullptr;
    }
    for (auto& [k, v] : j.items())
        if (k != "root") {
            error = file.string() + ": /" + k + ": unknown key";
            return nullptr;
        }
    const Json& root = j["root"];
    if (root.contains("name") && !root["name"].is_string()) {
        error = file.string() + ": /root/name: must be text";
        return nullptr;
    }
    // Needed early because the Template makes its root, and so wants the name, on construction.
    // Unlike in a scene, the root may go without one.
    const std::string name = root.contains("name") ? root["name"].get<std::string>() : std::string();
    // Has to be refused here: the root is already made by the Template, and FillObject accepts the
    // "template" key without acting on it, so it would otherwise be ignored in silence.
    if (root.contains("template")) {
        error = file.string() + ": /root/template: a template's root cannot itself be a template instance";
        return nullptr;
    }
    auto tpl = std::make_shared<Template>(world, name);
    tpl->source = file;
    Reader r(world, file.string(), tpl.get());
    r.BuildRootInto(tpl->root(), root, "/root");
    r.FillFields();
    // No DiscardDormant as in a scene: the objects were made for `tpl`, and its last reference
    // goes with this return.
    if (!r.ok()) {
        error = r.error();
        return nullptr;
    }
    tpl->uses = r.used();
    return tpl;
}

// Fills an object the caller has already made, in a single pass, since a data asset creates no
// scene objects. After a failure some fields may already be changed. Object references have no
// context here and are looked up in the world.
bool ReadDataAssetFile(World& world, const std::filesystem::path& file, const TypeInfo& record, void* object,
                       std::string& error) {
    std::string text;
    if (!ReadText(world, file, text, error)) return false;
    Json j;
    if (!Parse(world, text, file.string(), j, error)) return false;
    Reader r(world, file.string(), nullptr);
    if (!j.is_object() || !j.contains("fields")) {
        r.Fail("", "a data asset file is {\"type\": name, \"fields\": {...}}");
        error = r.error();
        return false;
    }
    // The type may be left out; if it is given it must match, which catches a path that leads to
    // an asset of another kind.
    if (j.contains("type") && (!j["type"].is_string() || j["type"].get<std::string>() != record.name)) {
        r.Fail("/type", "expected an asset of type " + record.name);
        error = r.error();
        return false;
    }
    if (!r.ReadRecordFields(record, j["fields"], "/fields", object, nullptr)) {
        error = r.error();
        return false;
    }
    if (record.setSourceLocation) record.setSourceLocation(object, file.string() + ": /fields");
    return true;
}

// Reads one value from bare JSON text. With an empty place, errors about the value itself show
// "/", and relative asset paths start from the folder part of `label`. Range rules belong to
// fields of a record and are looked up in ReadRecordFields, so none applies to the outermost value
// here.
bool ReadFieldValue(World& world, const FieldType& type, const std::string& json, const std::string& label, void* field,
                    std::string& error) {
    Json j;
    if (!Parse(world, json, label, j, error)) return false;
    Reader r(world, label, nullptr);
    if (!r.ReadValue(type, j, "", field, nullptr)) {
        error = r.error();
        return false;
    }
    return true;
}

}  // namespace engine
