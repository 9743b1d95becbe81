/*
 * Feeds a reflected value into a running hash, piece by piece. DigestValue writes the kind and
 * then the content that kind calls for; arrays recurse by element, while records and assets with
 * reflected fields go through DigestFields, which takes serialized fields only. The hash depends
 * on order, so two digests compare meaningfully only if fields and elements were visited in the
 * same order.
 */
#include "engine/scene/value_digest.hpp"

#include "engine/scene/component.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

void Digest::Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        // FNV-1a mixes the byte in before multiplying; swapping the two steps would give another
        // hash. The product wraps modulo 2^64, as unsigned arithmetic defines.
        value_ ^= p[i];
        value_ *= 1099511628211ull;
    }
}

void Digest::Text(std::string_view s) {
    // The length goes first so that neighbouring texts cannot run together: "ab", "c" feeds 2ab1c,
    // while "a", "bc" feeds 1a2bc.
    Plain(s.size());
    Bytes(s.data(), s.size());
}

namespace {

void Path(Digest& d, const SceneObject* o) {
    if (o) d.Text(o->path());
    else d.Plain(std::uint8_t{0xFF});  // no path is empty, so null never meets one
}

}  // namespace

void DigestFields(Digest& d, const TypeInfo& type, const void* object) {
    for (const FieldInfo& f : type.fields)
        if (f.serialized) DigestValue(d, *f.type, f.access(const_cast<void*>(object)));
}

void DigestValue(Digest& d, const FieldType& t, const void* p) {
    // With the kind in front, an int 0 and a float 0 differ although their own bytes are all zero.
    d.Plain(t.kind);
    switch (t.kind) {
    case FieldKind::Bool: d.Plain(*static_cast<const bool*>(p)); return;
    case FieldKind::Int: d.Plain(*static_cast<const int*>(p)); return;
    case FieldKind::Float: d.Plain(*static_cast<const float*>(p)); return;
    case FieldKind::Double: d.Plain(*static_cast<const double*>(p)); return;
    case FieldKind::String: d.Text(*static_cast<const std::string*>(p)); return;
    case FieldKind::Vector2: d.Bytes(p, sizeof(Vector2)); return;
    case FieldKind::Vector3: d.Bytes(p, sizeof(Vector3)); return;
    case FieldKind::Vector4: d.Bytes(p, sizeof(Vector4)); return;
    case FieldKind::Quaternion: d.Bytes(p, sizeof(Quaternion)); return;
    case FieldKind::Color: d.Bytes(p, sizeof(Color)); return;
    case FieldKind::Color32: d.Bytes(p, sizeof(Color32)); return;
    case FieldKind::Bounds: d.Bytes(p, sizeof(Bounds)); return;
    case FieldKind::Curve:
        // The count separates the keys from whatever follows, and feeding them member by member
        // keeps any padding in Keyframe out of the hash.
        d.Plain(static_cast<const Curve*>(p)->keys().size());
        for (const Keyframe& k : static_cast<const Curve*>(p)->keys()) {
            d.Plain(k.time);
            d.Plain(k.value);
            d.Plain(k.inTangent);
            d.Plain(k.outTangent);
        }
        return;
    case FieldKind::LayerMask: d.Plain(static_cast<const LayerMask*>(p)->value); return;
    case FieldKind::Enum: d.Plain(t.getEnum(p)); return;
    case FieldKind::Array: {
        const std::size_t n = t.arraySize(p);
        // An empty array still leaves its mark, a count of zero, before the next field.
        d.Plain(n);
        for (std::size_t i = 0; i < n; ++i) DigestValue(d, *t.element, t.arrayAt(const_cast<void*>(p), i));
        return;
    }
    case FieldKind::Record: DigestFields(d, *t.record(), p); return;
    case FieldKind::ObjectRef: Path(d, *static_cast<SceneObject* const*>(p)); return;
    case FieldKind::TransformRef: {
        const Transform* tr = *static_cast<Transform* const*>(p);
        Path(d, tr ? &tr->sceneObject() : nullptr);
        return;
    }
    case FieldKind::ComponentRef: {
        const Component* c = t.getComponent(p);
        Path(d, c ? &c->sceneObject() : nullptr);
        return;
    }
    case FieldKind::TemplateRef: d.Plain(static_cast<const std::shared_ptr<Template>*>(p)->get()); return;
    case FieldKind::AssetRef: {
        // This shared pointer keeps the asset alive while its fields are read.
        const std::shared_ptr<void> a = t.getAsset(p);
        // A data asset written inline is made anew by each read: its fields tell.
        if (a && t.record) DigestFields(d, *t.record(), a.get());
        else d.Plain(a.get());
        return;
    }
    case FieldKind::Event:
        d.Plain(t.sceneListeners(const_cast<void*>(p))->size());
        for (const SceneListener& l : *t.sceneListeners(const_cast<void*>(p))) {
            Path(d, l.target.Get());
            d.Text(l.component);
            d.Text(l.operation);
            // The index tells apart arguments whose bytes agree, such as int 0 and float 0; for
            // monostate it is all that is fed.
            d.Plain(l.argument.index());
            std::visit(
                [&](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, std::string>) d.Text(v);
                    else if constexpr (!std::is_same_v<V, std::monostate>) d.Plain(v);
                },
                l.argument);
        }
        return;
    }
}

}  // namespace engine
