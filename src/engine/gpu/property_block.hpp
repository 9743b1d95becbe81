#pragma once
// Named shader values held by id: the storage behind materials, compute shaders and the
// device's global values. Setting a value of another kind under the same name replaces it.
// Arrays keep their capacity when set again, so a steady per-frame set allocates nothing.
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/property_id.hpp"

namespace engine {

class Texture;
class GraphicsBuffer;

class PropertyBlock {
public:
    // Each setter returns false (and stores nothing) when the name hashes to an id already
    // taken by another name.
    bool SetFloat(std::string_view name, float v) { return Put(name, v); }
    bool SetInt(std::string_view name, int v) { return Put(name, v); }
    bool SetVector(std::string_view name, Vector4 v) { return Put(name, v); }
    bool SetMatrix(std::string_view name, const Matrix4x4& v) { return Put(name, v); }
    bool SetTexture(std::string_view name, Texture* v) { return Put(name, TextureSlot{v}); }
    bool SetBuffer(std::string_view name, GraphicsBuffer* v) { return Put(name, BufferSlot{v}); }
    bool SetFloatArray(std::string_view name, std::span<const float> v);
    bool SetVectorArray(std::string_view name, std::span<const Vector4> v);
    // A vector given by fewer numbers pads with 0.
    bool SetVector(std::string_view name, Vector2 v) { return SetVector(name, Vector4{v.x, v.y, 0, 0}); }
    bool SetVector(std::string_view name, Vector3 v) { return SetVector(name, Vector4{v.x, v.y, v.z, 0}); }
    bool SetColor(std::string_view name, Color c) { return SetVector(name, Vector4{c.r, c.g, c.b, c.a}); }
    // A texture with its scale and offset also sets name + "_ST" = (sx, sy, ox, oy).
    bool SetTexture(std::string_view name, Texture* v, Vector2 scale, Vector2 offset);
    bool SetTextureScaleOffset(std::string_view name, Vector2 scale, Vector2 offset);

    // By id: the name is unknown, so the trace and collision check see "#<id>" until a
    // named set supplies it.
    bool SetFloat(PropertyId id, float v) { return PutId(id, v); }
    bool SetInt(PropertyId id, int v) { return PutId(id, v); }
    bool SetVector(PropertyId id, Vector4 v) { return PutId(id, v); }
    bool SetMatrix(PropertyId id, const Matrix4x4& v) { return PutId(id, v); }
    bool SetTexture(PropertyId id, Texture* v) { return PutId(id, TextureSlot{v}); }
    bool SetBuffer(PropertyId id, GraphicsBuffer* v) { return PutId(id, BufferSlot{v}); }
    bool SetFloatArray(PropertyId id, std::span<const float> v);
    bool SetVectorArray(PropertyId id, std::span<const Vector4> v);

    // Lookups: null when the property is unset or of another kind.
    const float* FindFloat(PropertyId id) const { return Find<float>(id); }
    const int* FindInt(PropertyId id) const { return Find<int>(id); }
    const Vector4* FindVector(PropertyId id) const { return Find<Vector4>(id); }
    const Matrix4x4* FindMatrix(PropertyId id) const { return Find<Matrix4x4>(id); }
    // Set to a texture (possibly null, meaning "none"): non-null slot pointer.
    Texture* const* FindTexture(PropertyId id) const;
    GraphicsBuffer* const* FindBuffer(PropertyId id) const;
    const std::vector<float>* FindFloatArray(PropertyId id) const { return Find<std::vector<float>>(id); }
    const std::vector<Vector4>* FindVectorArray(PropertyId id) const { return Find<std::vector<Vector4>>(id); }

    // Values with defaults for unset properties (0, none, and (1, 1, 0, 0) for a scale/offset).
    float GetFloat(std::string_view name) const { return GetFloat(PropertyToId(name)); }
    float GetFloat(PropertyId id) const { const float* v = FindFloat(id); return v ? *v : 0.0f; }
    int GetInt(std::string_view name) const { return GetInt(PropertyToId(name)); }
    int GetInt(PropertyId id) const { const int* v = FindInt(id); return v ? *v : 0; }
    Vector4 GetVector(std::string_view name) const { return GetVector(PropertyToId(name)); }
    Vector4 GetVector(PropertyId id) const { const Vector4* v = FindVector(id); return v ? *v : Vector4{}; }
    Matrix4x4 GetMatrix(std::string_view name) const { return GetMatrix(PropertyToId(name)); }
    Matrix4x4 GetMatrix(PropertyId id) const { const Matrix4x4* v = FindMatrix(id); return v ? *v : Matrix4x4{}; }
    Texture* GetTexture(std::string_view name) const { return GetTexture(PropertyToId(name)); }
    Texture* GetTexture(PropertyId id) const { Texture* const* v = FindTexture(id); return v ? *v : nullptr; }
    GraphicsBuffer* GetBuffer(std::string_view name) const { return GetBuffer(PropertyToId(name)); }
    GraphicsBuffer* GetBuffer(PropertyId id) const { GraphicsBuffer* const* v = FindBuffer(id); return v ? *v : nullptr; }
    Vector4 GetTextureScaleOffset(std::string_view name) const;

    // True when some texture property holds t.
    bool HoldsTexture(const Texture* t) const;

    bool Has(std::string_view name) const { return Has(PropertyToId(name)); }
    bool Has(PropertyId id) const { return values_.count(id) != 0; }
    void Remove(PropertyId id) { values_.erase(id); }
    void Clear() { values_.clear(); }
    std::size_t Size() const { return values_.size(); }
    // Copies every value of `other` over this block's.
    void CopyFrom(const PropertyBlock& other);

private:
    struct TextureSlot { Texture* texture; };
    struct BufferSlot { GraphicsBuffer* buffer; };
    using Value = std::variant<float, int, Vector4, Matrix4x4, TextureSlot, BufferSlot,
                               std::vector<float>, std::vector<Vector4>>;
    struct Entry {
        std::string name;
        Value value;
    };

    Entry* Slot(std::string_view name);
    Entry* SlotId(PropertyId id);
    template <class T>
    bool Put(std::string_view name, T v) {
        Entry* e = Slot(name);
        if (!e) return false;
        e->value = std::move(v);
        return true;
    }
    template <class T>
    bool PutId(PropertyId id, T v) {
        Entry* e = SlotId(id);
        e->value = std::move(v);
        return true;
    }
    template <class T>
    const T* Find(PropertyId id) const {
        auto it = values_.find(id);
        return it == values_.end() ? nullptr : std::get_if<T>(&it->second.value);
    }
    template <class T, class E>
    static void AssignArray(Entry& e, std::span<const E> v);

    std::unordered_map<PropertyId, Entry> values_;
};

}  // namespace engine
