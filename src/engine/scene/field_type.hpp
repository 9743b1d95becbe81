#pragma once
// Type-erased descriptions of the values a component can expose to scene files, traces and
// template copies. FieldTypeOf<T>() gives the description of a C++ type; the JSON side lives
// in the .cpp files, so headers stay free of any file-format library.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/core/color.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/event_list.hpp"

namespace engine {

class Component;
class SceneObject;
class Transform;
class Template;
struct TypeInfo;

// A set of the 32 layers, bit n for layer n.
struct LayerMask {
    std::uint32_t value = 0;
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Of(int layer) { return {1u << layer}; }
    constexpr bool operator==(const LayerMask&) const = default;
};

enum class FieldKind {
    Bool, Int, Float, Double, String,
    Vector2, Vector3, Vector4, Quaternion, Color, Color32, Bounds, Curve, LayerMask,
    Enum, Array, Record,
    ObjectRef, TransformRef, ComponentRef, TemplateRef, AssetRef, Event,
};

struct EnumEntry {
    int value;
    const char* name;
};

struct FieldType {
    FieldKind kind = FieldKind::Bool;
    const char* name = "";  // for messages: "float", "Vector3", "BikeSettings", ...
    void (*assign)(void* dst, const void* src) = nullptr;  // plain copy of the whole value

    // Enum: names and integer access.
    std::span<const EnumEntry> enumEntries;
    int (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, int) = nullptr;

    // Array: element type and vector access.
    const FieldType* element = nullptr;
    std::size_t (*arraySize)(const void*) = nullptr;
    void (*arrayResize)(void*, std::size_t) = nullptr;
    void* (*arrayAt)(void*, std::size_t) = nullptr;

    // Record: its fields, and what it does once a file has set them (upgrading old data).
    const TypeInfo* (*record)() = nullptr;
    void (*afterRead)(void*) = nullptr;

    // ComponentRef: the referenced component on an object (null when it has none), and stores.
    Component* (*findComponent)(SceneObject&) = nullptr;
    Component* (*getComponent)(const void*) = nullptr;
    void (*setComponent)(void*, Component*) = nullptr;

    // AssetRef: shared ownership of a loaded asset of type assetType.
    std::type_index assetType = typeid(void);
    std::shared_ptr<void> (*getAsset)(const void*) = nullptr;
    std::shared_ptr<void> (*createAsset)() = nullptr;  // data assets: a default-made instance
    void (*setAsset)(void*, std::shared_ptr<void>) = nullptr;

    // Event: the scene listeners of an Event<...>, and how often it fired.
    std::vector<SceneListener>* (*sceneListeners)(void*) = nullptr;
    std::uint64_t (*fireCount)(const void*) = nullptr;
};

inline FieldType MakeField(FieldKind kind, const char* name) {
    FieldType f;
    f.kind = kind;
    f.name = name;
    return f;
}

// Enums opt in with a free function found by argument-dependent lookup:
//   std::span<const EnumEntry> EnumEntries(MyEnum*);
template <typename E>
concept ReflectedEnum = std::is_enum_v<E> && requires(E* e) { EnumEntries(e); };

// Nested records opt in with `static void Reflect(Reflector<R>&)`; one that upgrades data
// written by an older version also has `void OnAfterRead()`, which the scene reader calls
// after it has read the record's fields from a file.
template <typename T>
class Reflector;
template <typename T>
concept ReflectedRecord = requires(Reflector<T>& r) { T::Reflect(r); };
template <typename T>
concept UpgradedOnRead = requires(T& t) { t.OnAfterRead(); };

template <typename T>
struct IsEvent : std::false_type {};
template <typename... A>
struct IsEvent<Event<A...>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <typename T>
const FieldType& FieldTypeOf();

template <typename T>
const TypeInfo* RecordTypeInfo();

}  // namespace engine
