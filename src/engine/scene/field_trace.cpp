#include "engine/scene/field_trace.hpp"

#include <charconv>

#include "engine/core/nearest_names.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

void WriteNumber(std::ostream& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.write(buf, r.ptr - buf);
}
void WriteNumber(std::ostream& out, float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.write(buf, r.ptr - buf);
}

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

int Width(FieldKind k) {
    switch (k) {
    case FieldKind::Vector2: return 2;
    case FieldKind::Vector3: return 3;
    case FieldKind::Vector4:
    case FieldKind::Quaternion:
    case FieldKind::Color:
    case FieldKind::Color32: return 4;
    default: return 1;
    }
}

const char* Suffix(FieldKind k, int i) {
    static const char* xyzw[] = {".x", ".y", ".z", ".w"};
    static const char* rgba[] = {".r", ".g", ".b", ".a"};
    return (k == FieldKind::Color || k == FieldKind::Color32) ? rgba[i] : xyzw[i];
}

// "name" or "name[index]".
bool ParseMember(const std::string& text, std::string& name, long& index) {
    index = -1;
    const std::size_t open = text.find('[');
    name = text.substr(0, open);
    if (name.empty() || name.find(']') != std::string::npos) return false;
    if (open == std::string::npos) return true;
    if (text.back() != ']') return false;
    const char* first = text.data() + open + 1;
    const char* last = text.data() + text.size() - 1;
    auto r = std::from_chars(first, last, index);
    return r.ec == std::errc() && r.ptr == last && first != last && index >= 0;
}

std::vector<std::string> FieldNames(const TypeInfo& type) {
    std::vector<std::string> names;
    for (const FieldInfo& f : type.fields) names.push_back(f.name);
    return names;
}

}  // namespace

bool FieldTrace::AddColumns(const std::string& list, std::string& error) {
    for (const std::string& columnName : Split(list, ',')) {
        if (columnName.empty()) continue;
        Column c;
        c.columnName = columnName;
        auto colon = columnName.rfind(':');
        if (colon == std::string::npos || colon == 0) {
            error = "trace column \"" + columnName + "\": expected ObjectPath:Component.field";
            return false;
        }
        c.objectPath = columnName.substr(0, colon);
        std::vector<std::string> parts = Split(columnName.substr(colon + 1), '.');
        if (parts.size() < 2 || parts[0].empty()) {
            error = "trace column \"" + columnName + "\": expected ObjectPath:Component.field";
            return false;
        }
        c.component = parts[0];
        for (auto part = parts.begin() + 1; part != parts.end(); ++part) {
            Member m;
            if (!ParseMember(*part, m.name, m.index)) {
                error = "trace column \"" + columnName + "\": \"" + *part + "\" is not a member name (name or name[index])";
                return false;
            }
            c.members.push_back(std::move(m));
        }
        columns_.push_back(std::move(c));
    }
    return true;
}

bool FieldTrace::Resolve(World& world, Column& c, std::string& error) {
    SceneObject* o = world.Find(c.objectPath);
    if (!o) {
        error = "trace column \"" + c.columnName + "\": no object \"" + c.objectPath + "\"";
        return false;
    }
    c.object = o->handle();
    if (c.component == "Transform") {
        static const std::pair<const char*, Source> sources[] = {{"position", Source::Position},
                                                                 {"localPosition", Source::LocalPosition},
                                                                 {"eulerAngles", Source::Euler},
                                                                 {"localEulerAngles", Source::LocalEuler},
                                                                 {"rotation", Source::Rotation}};
        // "rotation.eulerAngles" reads as the Euler angles of the rotation.
        if (c.members.size() == 2 && c.members[1].name == "eulerAngles" &&
            (c.members[0].name == "rotation" || c.members[0].name == "localRotation")) {
            c.members = {{c.members[0].name == "rotation" ? "eulerAngles" : "localEulerAngles", -1}};
        }
        if (c.members.size() == 1 && c.members[0].index < 0 && c.members[0].name == "localRotation") {
            c.source = Source::LocalRotation;
            c.type = &FieldTypeOf<Quaternion>();
            return true;
        }
        if (c.members.size() == 1 && c.members[0].index < 0)
            for (auto& [name, src] : sources)
                if (c.members[0].name == name) {
                    c.source = src;
                    c.type = src == Source::Rotation ? &FieldTypeOf<Quaternion>() : &FieldTypeOf<Vector3>();
                    return true;
                }
        error = "trace column \"" + c.columnName + "\": Transform has position, localPosition, eulerAngles, localEulerAngles, rotation, localRotation" +
                DidYouMean(c.members[0].name, {"position", "localPosition", "eulerAngles", "localEulerAngles", "rotation", "localRotation"});
        return false;
    }
    Component* comp = o->FindComponent(c.component);
    if (!comp) {
        std::vector<std::string> components{"Transform"};
        for (const auto& other : o->components()) components.push_back(other->type().name);
        error = "trace column \"" + c.columnName + "\": " + c.objectPath + " has no " + c.component + DidYouMean(c.component, components);
        return false;
    }
    const TypeInfo* type = &comp->type();
    for (const Member& m : c.members) {
        const FieldInfo* f = type ? type->FindField(m.name) : nullptr;
        if (!f) {
            error = "trace column \"" + c.columnName + "\": no field \"" + m.name + "\"" +
                    (type ? " in " + type->name + DidYouMean(m.name, FieldNames(*type)) : "");
            return false;
        }
        c.type = f->type;
        if (m.index >= 0) {
            if (c.type->kind != FieldKind::Array) {
                error = "trace column \"" + c.columnName + "\": " + m.name + " is a " + c.type->name + ", not an array";
                return false;
            }
            c.type = c.type->element;
        }
        type = c.type->kind == FieldKind::Record ? c.type->record() : nullptr;
    }
    switch (c.type->kind) {
    case FieldKind::Bool: case FieldKind::Int: case FieldKind::Float: case FieldKind::Double: case FieldKind::Enum:
    case FieldKind::String: case FieldKind::Vector2: case FieldKind::Vector3: case FieldKind::Vector4:
    case FieldKind::Quaternion: case FieldKind::Color: case FieldKind::Color32:
        return true;
    default:
        error = "trace column \"" + c.columnName + "\": a " + std::string(c.type->name) + " cannot be traced; name one of its members";
        return false;
    }
}

bool FieldTrace::Begin(World& world, std::string& error) {
    for (Column& c : columns_) {
        if (!Resolve(world, c, error)) return false;
        c.headers.clear();
        int w = Width(c.type->kind);
        for (int i = 0; i < w; ++i) c.headers.push_back(w == 1 ? c.columnName : c.columnName + Suffix(c.type->kind, i));
    }
    return true;
}

void FieldTrace::WriteHeader(std::ostream& out) const {
    out << "frame,time";
    for (const Column& c : columns_)
        for (const std::string& h : c.headers) out << ',' << h;
    out << '\n';
}

bool FieldTrace::WriteValue(World& world, Column& c, std::ostream& out) {
    SceneObject* o = c.object.Get();
    if (!o) {
        // Respawned objects (a reset bike) come back under the same path.
        o = world.Find(c.objectPath);
        if (!o) return false;
        c.object = o->handle();
    }
    const Transform& t = o->transform();
    auto vec = [&](const float* v, int n) {
        for (int i = 0; i < n; ++i) {
            out << ',';
            WriteNumber(out, v[i]);
        }
    };
    switch (c.source) {
    case Source::Position: { Vector3 v = t.position(); vec(&v.x, 3); return true; }
    case Source::LocalPosition: { Vector3 v = t.localPosition(); vec(&v.x, 3); return true; }
    case Source::Euler: { Vector3 v = t.eulerAngles(); vec(&v.x, 3); return true; }
    case Source::LocalEuler: { Vector3 v = t.localEulerAngles(); vec(&v.x, 3); return true; }
    case Source::Rotation: { Quaternion q = t.rotation(); float f[4] = {q.x, q.y, q.z, q.w}; vec(f, 4); return true; }
    case Source::LocalRotation: { Quaternion q = t.localRotation(); float f[4] = {q.x, q.y, q.z, q.w}; vec(f, 4); return true; }
    case Source::Field: break;
    }
    Component* comp = o->FindComponent(c.component);
    if (!comp) return false;
    void* p = comp->type().self(comp);
    const TypeInfo* type = &comp->type();
    const FieldType* ft = nullptr;
    for (const Member& m : c.members) {
        const FieldInfo* f = type ? type->FindField(m.name) : nullptr;
        if (!f) return false;
        p = f->access(p);
        ft = f->type;
        if (m.index >= 0) {
            // An element the array does not have (yet) leaves its cells empty.
            if (ft->kind != FieldKind::Array || static_cast<std::size_t>(m.index) >= ft->arraySize(p)) return false;
            p = ft->arrayAt(p, static_cast<std::size_t>(m.index));
            ft = ft->element;
        }
        type = ft->kind == FieldKind::Record ? ft->record() : nullptr;
    }
    if (!ft || ft->kind != c.type->kind) return false;
    switch (ft->kind) {
    case FieldKind::Bool: out << ',' << (*static_cast<bool*>(p) ? 1 : 0); return true;
    case FieldKind::Int: out << ',' << *static_cast<int*>(p); return true;
    case FieldKind::Float: out << ','; WriteNumber(out, *static_cast<float*>(p)); return true;
    case FieldKind::Double: out << ','; WriteNumber(out, *static_cast<double*>(p)); return true;
    case FieldKind::String: out << ",\"" << *static_cast<std::string*>(p) << '"'; return true;
    case FieldKind::Enum: {
        int v = ft->getEnum(p);
        const char* name = "?";
        for (const EnumEntry& e : ft->enumEntries)
            if (e.value == v) name = e.name;
        out << ',' << name;
        return true;
    }
    case FieldKind::Vector2: vec(&static_cast<Vector2*>(p)->x, 2); return true;
    case FieldKind::Vector3: vec(&static_cast<Vector3*>(p)->x, 3); return true;
    case FieldKind::Vector4: vec(&static_cast<Vector4*>(p)->x, 4); return true;
    case FieldKind::Quaternion: { auto* q = static_cast<Quaternion*>(p); float f[4] = {q->x, q->y, q->z, q->w}; vec(f, 4); return true; }
    case FieldKind::Color: vec(&static_cast<Color*>(p)->r, 4); return true;
    case FieldKind::Color32: {
        auto* c32 = static_cast<Color32*>(p);
        out << ',' << int(c32->r) << ',' << int(c32->g) << ',' << int(c32->b) << ',' << int(c32->a);
        return true;
    }
    default: return false;
    }
}

void FieldTrace::WriteRow(World& world, std::ostream& out, long frame, double time) {
    out << frame << ',';
    WriteNumber(out, time);
    for (Column& c : columns_) {
        // WriteValue fails before writing anything, so a missing value leaves empty cells.
        if (!WriteValue(world, c, out))
            for (std::size_t i = 0; i < c.headers.size(); ++i) out << ',';
    }
    out << '\n';
}

}  // namespace engine
