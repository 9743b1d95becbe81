/*
 * Builds, for a C++ type, a table of type-erased accessors that generic code can use without
 * knowing the type. TypeInfoOf runs T::Reflect once with a Reflector, whose calls append fields,
 * derived values and operations to a TypeInfo; FieldTypeOf maps a member's type to a shared
 * FieldType holding the callbacks its kind needs. The void pointers carry no type check, so an
 * object address must be that of the very type described, which for a component is what self
 * returns.
 */
#pragma once
// What the engine knows about a reflected C++ type: its serialized fields, its read-only state
// for traces, and the public operations that event lists in scene files may call.
//
//   struct Spinner : Component {
//       static constexpr const char* kTypeName = "Spinner";
//       float degreesPerSecond = 90;      // serialized
//       float angle = 0;                  // run-time state, visible to traces
//       void Reverse() { degreesPerSecond = -degreesPerSecond; }
//       static void Reflect(Reflector<Spinner>& r) {
//           r.Field("degreesPerSecond", &Spinner::degreesPerSecond)
//            .State("angle", &Spinner::angle)
//            .Operation("Reverse", &Spinner::Reverse);
//       }
//   };
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/scene/argument.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

struct FieldInfo {
    std::string name;
    // Reflector points this at a static inside FieldTypeOf, which FieldInfo does not own and must
    // not delete.
    const FieldType* type = nullptr;
    std::function<void*(void*)> access;  // object address (as its own type) -> field address
    bool serialized = true;              // false: run-time state, read by traces
    bool settable = true;                // false: derived each step, read-only to scripts
};

// A value a type computes on request (a source's playing flag): traced, never stored or set.
struct DerivedInfo {
    std::string name;
    const FieldType* type = nullptr;
    // The target must already hold a constructed value, because the reader assigns to it and does
    // not construct one.
    std::function<void(const void* self, void* out)> read;  // out: a value of `type`
};

// Names the type that an operation's call converts its argument to; with None the argument is
// ignored.
enum class ParamKind { None, Bool, Int, Float, String };

struct OperationInfo {
    std::string name;
    ParamKind param = ParamKind::None;
    // Takes the address that self returns, not the Component pointer, and converts the argument
    // itself, so callers may pass any alternative.
    std::function<void(void*, const Argument&)> call;
};

struct TypeInfo {
    std::string name;
    std::string description;  // one line, from T::kDescription
    std::vector<FieldInfo> fields;
    std::vector<DerivedInfo> derived;
    std::vector<OperationInfo> operations;
    bool isComponent = false;
    // Stays empty for an abstract component or one without a default constructor, so test it
    // before calling.
    std::function<std::unique_ptr<Component>()> create;  // components only
    // Null for types that are not components. With several base classes the result can differ from
    // the Component pointer, so passing that pointer straight to access or call could reach the
    // wrong bytes.
    void* (*self)(Component*) = nullptr;                   // component -> its own type's address
    int executionOrder = 0;                                // lower runs earlier within a phase
    // Records that check themselves later (at creation) learn where a file described them,
    // "FILE: /json/pointer", so that their messages can name it.
    void (*setSourceLocation)(void* self, const std::string& where) = nullptr;

    // The three lookups return pointers into the vectors above, which adding an entry may
    // invalidate; the object from TypeInfoOf is const, so its entries stay put.
    const FieldInfo* FindField(std::string_view n) const;
    const DerivedInfo* FindDerived(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n) const;
};

// Fills a TypeInfo that it only refers to, so it must not outlive it. The registering calls return
// the reflector for chaining, and their order becomes the order of the vectors, which copying and
// digesting follow.
template <typename T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : info_(info) {}

    // B is deduced apart from T so that members inherited from a base can be listed too; M alone
    // decides the FieldType.
    template <typename M, typename B>
    Reflector& Field(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        // The settable flag is left out here and keeps its default, true.
        info_.fields.push_back({name, &FieldTypeOf<M>(), Access(member), true});
        return *this;
    }
    // Run-time state that the type derives itself: traced, never set from outside.
    template <typename M, typename B>
    Reflector& State(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        // The flags are serialized and settable, in that order. DigestFields skips such a field,
        // while CopyComponentFields still copies it.
        info_.fields.push_back({name, &FieldTypeOf<M>(), Access(member), false, false});
        return *this;
    }
    // A value computed by a const getter, for traces: bool, int, float, Vector3 or text.
    template <typename R, typename B>
    Reflector& Derived(const char* name, R (B::*getter)() const) {
        static_assert(std::is_base_of_v<B, T>);
        using V = std::remove_cvref_t<R>;
        static_assert(std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                      std::is_same_v<V, Vector3> || std::is_same_v<V, std::string>);
        // V is R without const and reference: a getter returning const std::string& is described
        // as a string, and its result is copied into the output.
        info_.derived.push_back({name, &FieldTypeOf<V>(), [getter](const void* o, void* out) {
                                     *static_cast<V*>(out) = (static_cast<const T*>(o)->*getter)();
                                 }});
        return *this;
    }
    // Run-time state that scripts may set to start from a given state (a body's velocity).
    template <typename M, typename B>
    Reflector& SettableState(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>);
        info_.fields.push_back({name, &FieldTypeOf<M>(), Access(member), false, true});
        return *this;
    }
    // The method's parameter type picks the overload and with it the ParamKind. A method that is
    // itself overloaded for two of these types needs a cast at the call to say which one is meant.
    template <typename B>
    Reflector& Operation(const char* name, void (B::*fn)()) {
        info_.operations.push_back({name, ParamKind::None, [fn](void* o, const Argument&) {
                                        (static_cast<T*>(o)->*fn)();
                                    }});
        return *this;
    }
    template <typename B>
    Reflector& Operation(const char* name, void (B::*fn)(float)) {
        info_.operations.push_back({name, ParamKind::Float, [fn](void* o, const Argument& a) {
                                        (static_cast<T*>(o)->*fn)(AsFloat(a));
                                    }});
        return *this;
    }
    template <typename B>
    Reflector& Operation(const char* name, void (B::*fn)(int)) {
        // The cast to int drops the fraction toward zero: 2.7 calls the method with 2, -2.7 with
        // -2, and true with 1.
        info_.operations.push_back({name, ParamKind::Int, [fn](void* o, const Argument& a) {
                                        (static_cast<T*>(o)->*fn)(static_cast<int>(AsFloat(a)));
                                    }});
        return *this;
    }
    template <typename B>
    Reflector& Operation(const char* name, void (B::*fn)(bool)) {
        // Any non-zero number counts as true, so 0.5 gives true; text or no argument converts to 0
        // and gives false.
        info_.operations.push_back({name, ParamKind::Bool, [fn](void* o, const Argument& a) {
                                        (static_cast<T*>(o)->*fn)(AsFloat(a) != 0);
                                    }});
        return *this;
    }
    template <typename B>
    Reflector& Operation(const char* name, void (B::*fn)(const std::string&)) {
        info_.operations.push_back({name, ParamKind::String, [fn](void* o, const Argument& a) {
                                        // Numbers are not turned into text: an argument that is
                                        // not a string gives an empty one. The method receives a
                                        // temporary in both cases, so it must not keep the
                                        // reference after it returns.
                                        const std::string* s = std::get_if<std::string>(&a);
                                        (static_cast<T*>(o)->*fn)(s ? *s : std::string());
                                    }});
        return *this;
    }
    // Components of this type run before (negative) or after (positive) others in each phase.
    Reflector& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

private:
    template <typename M, typename B>
    static std::function<void*(void*)> Access(M B::*member) {
        // The address is cast to T before the member pointer is applied, which lets the compiler
        // add the offset of the base B. Casting straight to B would fail where that base does not
        // start at T's address.
        return [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); };
    }
    // Tries the numeric alternatives in turn and gives 0 for text and monostate, so a float
    // operation fired by an event without a value is called with 0.
    static float AsFloat(const Argument& a) {
        if (auto f = std::get_if<float>(&a)) return *f;
        if (auto i = std::get_if<int>(&a)) return static_cast<float>(*i);
        if (auto b = std::get_if<bool>(&a)) return *b ? 1.0f : 0.0f;
        return 0.0f;
    }
    TypeInfo& info_;
};

// The fallback from typeid is implementation-defined and may differ between compilers, so a type
// that files refer to by name should declare kTypeName.
template <typename T>
const char* TypeNameOf() {
    if constexpr (requires { T::kTypeName; })
        return T::kTypeName;
    else
        return typeid(T).name();
}

// The description of T, built once from T::Reflect (or empty when T has none).
template <typename T>
const TypeInfo& TypeInfoOf() {
    // A local static is initialized once, even if threads arrive together, and keeps its address
    // from then on. TypeRegistry relies on this when it stores plain pointers.
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = TypeNameOf<T>();
        if constexpr (requires { T::kDescription; }) t.description = T::kDescription;
        if constexpr (std::is_base_of_v<Component, T>) {
            t.isComponent = true;
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                t.create = [] { return std::unique_ptr<Component>(new T()); };
            // This downcast adjusts the address but checks nothing, so the component must really
            // be a T. CopyComponentFields therefore requires both its components to be of one
            // type.
            t.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        }
        if constexpr (ReflectedRecord<T>) {
            Reflector<T> r(t);
            T::Reflect(r);
        }
        // The hook is found by the method's shape, with no base class needed; for other types the
        // pointer stays null and must be tested.
        if constexpr (requires(T& v, const std::string& w) { v.SetSourceLocation(w); })
            t.setSourceLocation = [](void* self, const std::string& where) { static_cast<T*>(self)->SetSourceLocation(where); };
        return t;
    }();
    return info;
}

// A record's FieldType stores this function's address and does not call it. Take a record R with a
// vector<R> field: describing R asks for FieldTypeOf<R> while TypeInfoOf<R> is still being
// initialized, and calling back into it then would re-enter an unfinished static. The pointer puts
// the call off until the description is complete.
template <typename T>
const TypeInfo* RecordTypeInfo() {
    return &TypeInfoOf<T>();
}

// Sets assign only where T can be copy-assigned, which is why CopyValue tests it before calling.
// The assignment runs T's own operator, so strings and vectors copy their contents.
template <typename T>
FieldType Assignable(FieldType f) {
    if constexpr (std::is_copy_assignable_v<T>)
        f.assign = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    return f;
}

// The first matching branch wins, so exact types stand before general patterns:
// shared_ptr<Template> has to be tested before other shared pointers, or it would be described as
// an asset. A branch keeps its result in a static, so fields of one type share one FieldType with
// a lasting address.
template <typename T>
const FieldType& FieldTypeOf() {
    if constexpr (std::is_same_v<T, bool>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Bool, "bool"));
        return t;
    } else if constexpr (std::is_same_v<T, int>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Int, "int"));
        return t;
    } else if constexpr (std::is_same_v<T, float>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Float, "float"));
        return t;
    } else if constexpr (std::is_same_v<T, double>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Double, "double"));
        return t;
    } else if constexpr (std::is_same_v<T, std::string>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::String, "string"));
        return t;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Vector2, "Vector2"));
        return t;
    } else if constexpr (std::is_same_v<T, Vector3>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Vector3, "Vector3"));
        return t;
    } else if constexpr (std::is_same_v<T, Vector4>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Vector4, "Vector4"));
        return t;
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Quaternion, "Quaternion"));
        return t;
    } else if constexpr (std::is_same_v<T, Color>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Color, "Color"));
        return t;
    } else if constexpr (std::is_same_v<T, Color32>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Color32, "Color32"));
        return t;
    } else if constexpr (std::is_same_v<T, Bounds>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Bounds, "Bounds"));
        return t;
    } else if constexpr (std::is_same_v<T, Curve>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::Curve, "Curve"));
        return t;
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::LayerMask, "LayerMask"));
        return t;
    } else if constexpr (ReflectedEnum<T>) {
        static const FieldType t = [] {
            FieldType f = MakeField(FieldKind::Enum, "enum");
            // The null pointer is there only for its type, which selects the EnumEntries overload
            // for T.
            f.enumEntries = EnumEntries(static_cast<T*>(nullptr));
            f.getEnum = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
            // The value is stored without comparing it to enumEntries, so that check falls to the
            // caller.
            f.setEnum = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
            return Assignable<T>(f);
        }();
        return t;
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        static const FieldType t = [] {
            FieldType f = MakeField(FieldKind::Array, "array");
            // Nested arrays resolve by recursion: vector<vector<float>> gives an array of arrays
            // of float.
            f.element = &FieldTypeOf<E>();
            f.arraySize = [](const void* p) { return static_cast<const T*>(p)->size(); };
            f.arrayResize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
            // The index is not checked, and the returned address is lost once arrayResize moves
            // the storage, so resize first and fetch elements afterwards.
            f.arrayAt = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
            return Assignable<T>(f);
        }();
        return t;
    } else if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_same_v<P, SceneObject>) {
            static const FieldType t = Assignable<T>(MakeField(FieldKind::ObjectRef, "object"));
            return t;
        } else if constexpr (std::is_same_v<P, Transform>) {
            static const FieldType t = Assignable<T>(MakeField(FieldKind::TransformRef, "Transform"));
            return t;
        } else {
            static_assert(std::is_base_of_v<Component, P>, "pointer fields must point to scene objects, transforms or components");
            static const FieldType t = [] {
                FieldType f = MakeField(FieldKind::ComponentRef, TypeNameOf<P>());
                f.findComponent = [](SceneObject& o) -> Component* { return o.template GetComponent<P>(); };
                f.getComponent = [](const void* p) -> Component* { return *static_cast<P* const*>(p); };
                // The dynamic_cast stores null when the component is null or is not a P, so a
                // reference of the wrong type never ends up in the field.
                f.setComponent = [](void* p, Component* c) { *static_cast<P**>(p) = dynamic_cast<P*>(c); };
                return Assignable<T>(f);
            }();
            return t;
        }
    } else if constexpr (std::is_same_v<T, std::shared_ptr<Template>>) {
        static const FieldType t = Assignable<T>(MakeField(FieldKind::TemplateRef, "template"));
        return t;
    } else if constexpr (IsSharedPtr<T>::value) {
        using A = typename T::element_type;
        static const FieldType t = [] {
            FieldType f = MakeField(FieldKind::AssetRef, TypeNameOf<A>());
            f.assetType = typeid(A);
            f.getAsset = [](const void* p) -> std::shared_ptr<void> { return *static_cast<const T*>(p); };
            // The cast back to A is unchecked, so the pointer must have been made from an A;
            // assetType lets a caller compare before setting.
            f.setAsset = [](void* p, std::shared_ptr<void> a) { *static_cast<T*>(p) = std::static_pointer_cast<A>(a); };
            // A record marks assets whose fields are reflected, and DigestValue then reads those
            // fields in place of the pointer. Creating one also needs a default constructor, so
            // createAsset may be absent even when record is set.
            if constexpr (ReflectedRecord<A>) {
                f.record = &RecordTypeInfo<A>;
                if constexpr (std::is_default_constructible_v<A>)
                    f.createAsset = [] { return std::static_pointer_cast<void>(std::make_shared<A>()); };
            }
            return Assignable<T>(f);
        }();
        return t;
    } else if constexpr (IsEvent<T>::value) {
        static const FieldType t = [] {
            FieldType f = MakeField(FieldKind::Event, "event");
            // The result points into the event itself, so changes made through it take effect
            // there; CopyValue uses this to replace the destination's list.
            f.sceneListeners = [](void* p) { return &static_cast<T*>(p)->sceneListeners; };
            f.fireCount = [](const void* p) { return static_cast<const T*>(p)->fireCount(); };
            return Assignable<T>(f);
        }();
        return t;
    } else if constexpr (ReflectedRecord<T>) {
        static const FieldType t = [] {
            FieldType f = MakeField(FieldKind::Record, TypeNameOf<T>());
            f.record = &RecordTypeInfo<T>;
            // CopyValue does not run this hook, so a copied record receives the source's values as
            // they stand.
            if constexpr (UpgradedOnRead<T>) f.afterRead = [](void* p) { static_cast<T*>(p)->OnAfterRead(); };
            return Assignable<T>(f);
        }();
        return t;
    } else {
        // The condition depends on T, so it fails only when a type really reaches this branch; a
        // plain false could be rejected even with the branch unused.
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

}  // namespace engine
