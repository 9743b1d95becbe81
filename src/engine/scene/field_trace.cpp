/*
 * Turns column names into typed lookups and writes their current values as CSV rows. AddColumns
 * only parses text; Begin then binds each column to a world and fixes its source, value type and
 * header cells. WriteHeader and WriteRow rely on those, so the order is AddColumns, Begin,
 * WriteHeader, WriteRow. Rows walk the member path anew instead of holding field addresses, so
 * arrays may grow and objects may be replaced in between. A value that cannot be found gives as
 * many empty cells as its column has headers, which keeps later columns aligned.
 */
#include "engine/scene/field_trace.hpp"

#include <charconv>

#include "engine/core/nearest_names.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale. 32 bytes are enough for the longest, such as -2.2250738585072014e-308.
void WriteNumber(std::ostream& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.write(buf, r.ptr - buf);
}
// Floats need their own overload: 0.1f widened to double would print as 0.10000000149011612.
void WriteNumber(std::ostream& out, float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.write(buf, r.ptr - buf);
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        // With no separator left, at is npos and the count reaches at least to the end, so substr
        // takes the whole rest.
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// Cells per value. This must agree with what WriteValue prints for the kind, or rows shift against
// the header.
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

}  // namespace

// Columns are appended to those already there; on failure, the ones parsed before the bad name
// stay.
bool FieldTrace::AddColumns(const std::string& list, std::string& error) {
    for (const std::string& columnName : Split(list, ',')) {
        // A doubled or trailing comma is tolerated, and an empty list adds nothing.
        if (columnName.empty()) continue;
        Column c;
        c.columnName = columnName;
        // The last colon splits, so an object path may contain colons itself. A colon at 0 would
        // leave that path empty.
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
        std::string problem;
        // Skips the colon, the component and its dot: in Bike:Body.speed[0] the colon is at 4 and
        // Body is 4 long, so the member path starts at 4 + 1 + 4 + 1 = 10.
        if (!ParseMemberPath(columnName.substr(colon + 1 + parts[0].size() + 1), c.members, problem)) {
            error = "trace column \"" + columnName + "\": " + problem;
            return false;
        }
        columns_.push_back(std::move(c));
    }
    return true;
}

// The first match decides: SceneObject and Transform by name, then derived values and event
// counts, then plain fields. A derived value therefore hides a field of the same name.
bool FieldTrace::Resolve(World& world, Column& c, std::string& error) {
    SceneObject* o = world.Find(c.objectPath);
    if (!o) {
        error = "trace column \"" + c.columnName + "\": no object \"" + c.objectPath + "\"";
        return false;
    }
    c.object = o->handle();
    if (c.component == "SceneObject") return ResolveSceneObject(c, error);
    if (c.component == "Transform") {
        static const std::pair<const char*, Source> sources[] = {{"position", Source::Position},
                                                                 {"localPosition", Source::LocalPosition},
                                                                 {"eulerAngles", Source::Euler},
                                                                 {"localEulerAngles", Source::LocalEuler},
                                                                 {"rotation", Source::Rotation}};
        // "rotation.eulerAngles" reads as the Euler angles of the rotation.
        if (c.members.size() == 2 && c.members[1].name == "eulerAngles" &&
            (c.members[0].name == "rotation" || c.members[0].name == "localRotation")) {
            // Reduced to one step so that the table lookup below finds it. columnName is
            // untouched, so the headers keep the spelling that was asked for.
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
        // members[0] exists here, because ParseMemberPath refuses an empty path.
        error = "trace column \"" + c.columnName + "\": Transform has position, localPosition, eulerAngles, localEulerAngles, rotation, localRotation" +
                DidYouMean(c.members[0].name, {"position", "localPosition", "eulerAngles", "localEulerAngles", "rotation", "localRotation"});
        return false;
    }
    Component* comp = o->FindComponent(c.component);
    if (!comp) {
        // Transform is matched before the component search, so it is added by hand to the names
        // that can be suggested.
        std::vector<std::string> components{"Transform"};
        for (const auto& other : o->components()) components.push_back(other->type().name);
        error = "trace column \"" + c.columnName + "\": " + c.objectPath + " has no " + c.component + DidYouMean(c.component, components);
        return false;
    }
    if (ResolveSpecialMember(*comp, c)) return true;
    MemberTarget target;
    std::string problem;
    // The null object means only names and types are checked. An index past the current end of an
    // array passes, and its cells stay empty until the array is long enough.
    if (!FindMember(comp->type(), nullptr, c.members, target, problem)) {
        error = "trace column \"" + c.columnName + "\": " + problem;
        return false;
    }
    c.type = target.type;
    // These kinds must match the ones WriteValue can print; one accepted only here would leave its
    // column empty in all rows.
    switch (c.type->kind) {
    case FieldKind::Bool: case FieldKind::Int: case FieldKind::Float: case FieldKind::Double: case FieldKind::Enum:
    case FieldKind::String: case FieldKind::Vector2: case FieldKind::Vector3: case FieldKind::Vector4:
    case FieldKind::Quaternion: case FieldKind::Color: case FieldKind::Color32:
    case FieldKind::ObjectRef: case FieldKind::TransformRef: case FieldKind::ComponentRef:
        return true;
    case FieldKind::Event:
        error = "trace column \"" + c.columnName + "\": an event list is traced as " + c.columnName + ".count";
        return false;
    default:
        error = "trace column \"" + c.columnName + "\": a " + std::string(c.type->name) + " cannot be traced; name one of its members";
        return false;
    }
}

// Describes the object itself, so no component is looked up. The bool type gives the column a
// single cell.
bool FieldTrace::ResolveSceneObject(Column& c, std::string& error) {
    if (c.members.size() == 1 && c.members[0].index < 0 && (c.members[0].name == "active" || c.members[0].name == "activeInHierarchy")) {
        c.source = c.members[0].name == "active" ? Source::Active : Source::ActiveInHierarchy;
        c.type = &FieldTypeOf<bool>();
        return true;
    }
    error = "trace column \"" + c.columnName + "\": SceneObject has active and activeInHierarchy" +
            DidYouMean(c.members.empty() ? "" : c.members[0].name, {"active", "activeInHierarchy"});
    return false;
}

// A derived value of the component, or the fire count of one of its event lists.
bool FieldTrace::ResolveSpecialMember(const Component& component, Column& c) {
    // An indexed name is not tried as a derived value, since those are read whole.
    if (c.members.size() == 1 && c.members[0].index < 0) {
        if (const DerivedInfo* d = component.type().FindDerived(c.members[0].name)) {
            c.source = Source::Derived;
            c.derived = d;
            c.type = d->type;
            return true;
        }
    }
    // False is not an error here: Resolve goes on to plain fields, so a record with an ordinary
    // field called count can still be traced.
    if (c.members.size() < 2 || c.members.back().name != "count" || c.members.back().index >= 0) return false;
    std::vector<MemberStep> eventPath(c.members.begin(), c.members.end() - 1);
    MemberTarget target;
    std::string unused;
    // The kind is read only after FindMember succeeds, which with at least one step sets
    // target.type.
    if (!FindMember(component.type(), nullptr, eventPath, target, unused) || target.type->kind != FieldKind::Event) return false;
    // Dropping count leaves the path to the event list itself, which WriteValue finds and asks for
    // its fire count.
    c.members = std::move(eventPath);
    c.source = Source::EventCount;
    c.type = &FieldTypeOf<double>();  // written as a whole number
    return true;
}

// Writes one cell in each case: the comma goes out first, and an empty reference or one that
// matches no live object adds nothing after it.
void FieldTrace::WriteReference(World& world, const FieldType& type, const void* value, std::ostream& out) {
    const void* target = nullptr;
    if (type.kind == FieldKind::ComponentRef) {
        const Component* component = type.getComponent(value);
        target = component ? &component->sceneObject() : nullptr;
    } else if (type.kind == FieldKind::TransformRef) {
        const Transform* t = *static_cast<const Transform* const*>(value);
        target = t ? &t->sceneObject() : nullptr;
    } else {
        target = *static_cast<const SceneObject* const*>(value);
    }
    out << ',';
    if (!target) return;
    // Only a live object is named: a reference may outlive what it pointed at.
    const SceneObject* live = nullptr;
    world.ForEachObject([&](SceneObject& o) {
        if (&o == target) live = &o;
    });
    if (live && !live->destroyed()) out << '"' << live->path() << '"';
}

// Stops at the first column that fails. Later columns then have no type, which WriteValue
// dereferences, so rows may follow only a true result.
bool FieldTrace::Begin(World& world, std::string& error) {
    for (Column& c : columns_) {
        if (!Resolve(world, c, error)) return false;
        c.headers.clear();
        // A one-cell value keeps the plain column name, while a Vector3 column P becomes P.x, P.y
        // and P.z.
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
        // Storing the new handle spares later rows the search by path.
        c.object = o->handle();
    }
    const Transform& t = o->transform();
    // Reads n consecutive floats from the address of the first member, so the types passed here
    // must be laid out that way.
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
    // Copied by member name, so the cells run x, y, z, w however the quaternion stores them.
    case Source::Rotation: { Quaternion q = t.rotation(); float f[4] = {q.x, q.y, q.z, q.w}; vec(f, 4); return true; }
    case Source::LocalRotation: { Quaternion q = t.localRotation(); float f[4] = {q.x, q.y, q.z, q.w}; vec(f, 4); return true; }
    case Source::Active: out << ',' << (o->activeSelf() ? 1 : 0); return true;
    case Source::ActiveInHierarchy: out << ',' << (o->activeInHierarchy() ? 1 : 0); return true;
    case Source::Field: case Source::EventCount: case Source::Derived: break;
    }
    Component* comp = o->FindComponent(c.component);
    if (!comp) return false;
    void* p = nullptr;
    const FieldType* ft = nullptr;
    if (c.source == Source::Derived) {
        ft = c.derived->type;
        // A derived text needs a constructed string to be written into. Other derived kinds go
        // into the raw buffer, so they must be plain values of at most four floats in size.
        p = ft->kind == FieldKind::String ? static_cast<void*>(&scratchText_) : static_cast<void*>(scratchValue_);
        c.derived->read(comp->type().self(comp), p);
    } else {
        // An element the array does not have (yet) leaves its cells empty.
        MemberTarget target;
        // With a real object this time, the walk checks array bounds and yields the value's
        // address.
        if (!FindMember(comp->type(), comp->type().self(comp), c.members, target, scratchError_)) return false;
        p = target.address;
        ft = target.type;
        // Must return before the kind comparison below: ft is the event type here, while the
        // column's type is double.
        if (c.source == Source::EventCount) {
            out << ',' << ft->fireCount(p);
            return true;
        }
    }
    // The casts below and the number of header cells both depend on the kind found in Begin, so
    // any other kind counts as a missing value.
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
        // A value without an entry is written as ?, and where entries share a value the last one
        // names it.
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
        // Without the casts, byte-sized channels would be streamed as characters, 65 as A.
        out << ',' << int(c32->r) << ',' << int(c32->g) << ',' << int(c32->b) << ',' << int(c32->a);
        return true;
    }
    case FieldKind::ObjectRef: case FieldKind::TransformRef: case FieldKind::ComponentRef:
        WriteReference(world, *ft, p, out);
        return true;
    default: return false;
    }
}

void FieldTrace::WriteRow(World& world, std::ostream& out, long frame, double time) {
    out << frame << ',';
    WriteNumber(out, time);
    // Each cell carries its comma in front, so a missing Vector3 adds three commas and the row
    // needs no trailing one.
    for (Column& c : columns_) {
        // WriteValue fails before writing anything, so a missing value leaves empty cells.
        if (!WriteValue(world, c, out))
            for (std::size_t i = 0; i < c.headers.size(); ++i) out << ',';
    }
    out << '\n';
}

}  // namespace engine
