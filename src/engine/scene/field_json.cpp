/*
 * Writes reflected values as JSON text. ToJson picks the form by field kind and calls itself for
 * array elements and, through RecordToJson, for nested records, reaching untyped memory through
 * the accessors in the type information. References to scene objects become paths and are not
 * followed, whereas data assets are written out in full. ValueToJson gives one value on one line;
 * FieldsToJson joins such values into the lines of an object.
 */
#include "engine/scene/field_json.hpp"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/scene/template.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

namespace {

// Declaration order, as authors read it.
using Json = nlohmann::ordered_json;

// A float as the double with the same shortest decimal form, so 0.2f prints as 0.2.
Json Num(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    // Widening 0.2f directly would print 0.20000000298023224. The string copy supplies the
    // terminating null that strtod needs. Infinities and NaN pass through and are dumped as null.
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

Json ToJson(const FieldType& t, const void* p);

// Reads n floats in a row from the first member's address, so the types passed here must keep
// their components adjacent and in order.
Json Vec(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(Num(v[i]));
    return a;
}

Json RecordToJson(const TypeInfo& info, const void* p) {
    Json o = Json::object();
    // The accessor takes a mutable pointer; the cast is only for that, as the value is just read.
    for (const FieldInfo& f : info.fields)
        if (f.serialized) o[f.name] = ToJson(*f.type, f.access(const_cast<void*>(p)));
    return o;
}

Json ToJson(const FieldType& t, const void* p) {
    switch (t.kind) {
    case FieldKind::Bool: return *static_cast<const bool*>(p);
    case FieldKind::Int: return *static_cast<const int*>(p);
    case FieldKind::Float: return Num(*static_cast<const float*>(p));
    case FieldKind::Double: return *static_cast<const double*>(p);
    case FieldKind::String: return *static_cast<const std::string*>(p);
    case FieldKind::Vector2: return Vec(&static_cast<const Vector2*>(p)->x, 2);
    case FieldKind::Vector3: return Vec(&static_cast<const Vector3*>(p)->x, 3);
    case FieldKind::Vector4: return Vec(&static_cast<const Vector4*>(p)->x, 4);
    case FieldKind::Quaternion: {
        // Written as three Euler angles, not as the four stored components.
        Vector3 e = static_cast<const Quaternion*>(p)->EulerAngles();
        return Vec(&e.x, 3);
    }
    case FieldKind::Color: return Vec(&static_cast<const Color*>(p)->r, 4);
    case FieldKind::Color32: {
        auto* c = static_cast<const Color32*>(p);
        return Json::array({c->r, c->g, c->b, c->a});
    }
    case FieldKind::Bounds: {
        auto* b = static_cast<const Bounds*>(p);
        // Extents are half the size: extents 1, 2, 3 are written as size 2, 4, 6.
        Vector3 size = b->extents * 2.0f;
        return Json{{"center", Vec(&b->center.x, 3)}, {"size", Vec(&size.x, 3)}};
    }
    case FieldKind::Curve: {
        Json keys = Json::array();
        for (const Keyframe& k : static_cast<const Curve*>(p)->keys())
            keys.push_back(Json::array({Num(k.time), Num(k.value), Num(k.inTangent), Num(k.outTangent)}));
        return keys;
    }
    case FieldKind::LayerMask: return static_cast<const LayerMask*>(p)->value;
    case FieldKind::Enum: {
        int v = t.getEnum(p);
        // The first entry with the value gives the name; a value without an entry is written as
        // its number.
        for (const EnumEntry& e : t.enumEntries)
            if (e.value == v) return e.name;
        return v;
    }
    case FieldKind::Array: {
        Json a = Json::array();
        void* arr = const_cast<void*>(p);
        for (std::size_t i = 0; i < t.arraySize(p); ++i) a.push_back(ToJson(*t.element, t.arrayAt(arr, i)));
        return a;
    }
    case FieldKind::Record: return RecordToJson(*t.record(), p);
    case FieldKind::ObjectRef: {
        auto* o = *static_cast<SceneObject* const*>(p);
        return o ? Json(o->path()) : Json(nullptr);
    }
    case FieldKind::TransformRef: {
        auto* tr = *static_cast<Transform* const*>(p);
        return tr ? Json(tr->sceneObject().path()) : Json(nullptr);
    }
    case FieldKind::ComponentRef: {
        Component* c = t.getComponent(p);
        return c ? Json(c->sceneObject().path()) : Json(nullptr);
    }
    case FieldKind::TemplateRef: {
        auto& tpl = *static_cast<const std::shared_ptr<Template>*>(p);
        return tpl ? Json(tpl->source.generic_string()) : Json(nullptr);
    }
    case FieldKind::AssetRef: {
        std::shared_ptr<void> a = t.getAsset(p);
        if (!a) return nullptr;
        // A data asset shows its fields, not its path. Other kinds show only their type name in
        // parentheses.
        if (t.record) return RecordToJson(*t.record(), a.get());
        return "(" + std::string(t.name) + ")";
    }
    case FieldKind::Event: {
        Json a = Json::array();
        for (const SceneListener& l : *t.sceneListeners(const_cast<void*>(p))) {
            Json e{{"component", l.component}, {"operation", l.operation}};
            // A listener whose target is gone is still written, without the object key.
            if (SceneObject* o = l.target.Get()) e["object"] = o->path();
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // A listener with no fixed argument gets no argument key, which keeps it
                    // distinct from one passing false or 0.
                    if constexpr (!std::is_same_v<V, std::monostate>) e["argument"] = v;
                },
                l.argument);
            a.push_back(e);
        }
        return a;
    }
    }
    // Reached only by a kind that has no case above.
    return nullptr;
}

}  // namespace

std::string ValueToJson(const FieldType& type, const void* value) { return ToJson(type, value).dump(); }

std::string FieldsToJson(const TypeInfo& type, const void* object, const std::string& indent) {
    std::string out;
    for (const FieldInfo& f : type.fields) {
        if (!f.serialized) continue;
        // The comma goes before every written field but the first, so skipped fields leave no
        // stray one. The surrounding braces are left to the caller.
        if (!out.empty()) out += ",\n";
        // The name is copied without escaping, so it must contain no quotes or backslashes.
        out += indent + "\"" + f.name + "\": " + ValueToJson(*f.type, f.access(const_cast<void*>(object)));
    }
    return out.empty() ? out : out + "\n";
}

}  // namespace engine
