/*
 * Finds or creates the entry behind each setter and reads values back by kind. A set by name goes
 * through Slot, which can refuse, and a set by id through SlotId, which cannot; both work on the
 * one map, values_, and the caller then writes the value. Reads need only an id and check which
 * kind the variant holds.
 */
#include "engine/gpu/property_block.hpp"

namespace engine {

// Returns null when the id already belongs to another name, so callers must test the result before
// writing. A new entry holds float 0, the variant's first kind, until the caller stores its value.
PropertyBlock::Entry* PropertyBlock::Slot(std::string_view name) {
    const PropertyId id = PropertyToId(name);
    auto [it, inserted] = values_.try_emplace(id);
    if (inserted) {
        it->second.name.assign(name);
        return &it->second;
    }
    if (it->second.name.empty() || it->second.name[0] == '#') {
        it->second.name.assign(name);  // first named set of an id-only entry
        return &it->second;
    }
    return it->second.name == name ? &it->second : nullptr;
}

PropertyBlock::Entry* PropertyBlock::SlotId(PropertyId id) {
    auto [it, inserted] = values_.try_emplace(id);
    if (inserted) it->second.name = "#" + std::to_string(id);
    return &it->second;
}

template <class T, class E>
void PropertyBlock::AssignArray(Entry& e, std::span<const E> v) {
    if (auto* existing = std::get_if<T>(&e.value)) {
        existing->assign(v.begin(), v.end());  // keeps capacity
        return;
    }
    e.value = T(v.begin(), v.end());
}

bool PropertyBlock::SetFloatArray(std::string_view name, std::span<const float> v) {
    Entry* e = Slot(name);
    if (!e) return false;
    AssignArray<std::vector<float>>(*e, v);
    return true;
}

bool PropertyBlock::SetVectorArray(std::string_view name, std::span<const Vector4> v) {
    Entry* e = Slot(name);
    if (!e) return false;
    AssignArray<std::vector<Vector4>>(*e, v);
    return true;
}

bool PropertyBlock::SetFloatArray(PropertyId id, std::span<const float> v) {
    AssignArray<std::vector<float>>(*SlotId(id), v);
    return true;
}

bool PropertyBlock::SetVectorArray(PropertyId id, std::span<const Vector4> v) {
    AssignArray<std::vector<Vector4>>(*SlotId(id), v);
    return true;
}

// The result points into the entry itself, so it must not be kept past Remove, Clear or a set of
// another kind on this id.
Texture* const* PropertyBlock::FindTexture(PropertyId id) const {
    const TextureSlot* s = Find<TextureSlot>(id);
    return s ? &s->texture : nullptr;
}

GraphicsBuffer* const* PropertyBlock::FindBuffer(PropertyId id) const {
    const BufferSlot* s = Find<BufferSlot>(id);
    return s ? &s->buffer : nullptr;
}

bool PropertyBlock::SetTexture(std::string_view name, Texture* v, Vector2 scale, Vector2 offset) {
    return SetTexture(name, v) && SetTextureScaleOffset(name, scale, offset);
}

bool PropertyBlock::SetTextureScaleOffset(std::string_view name, Vector2 scale, Vector2 offset) {
    std::string st(name);
    st += "_ST";
    // Scale (2, 2) and offset (0.5, 0) for "_Main" are stored as (2, 2, 0.5, 0) under "_Main_ST".
    return SetVector(st, Vector4{scale.x, scale.y, offset.x, offset.y});
}

Vector4 PropertyBlock::GetTextureScaleOffset(std::string_view name) const {
    std::string st(name);
    st += "_ST";
    const Vector4* v = FindVector(PropertyToId(st));
    return v ? *v : Vector4{1, 1, 0, 0};
}

bool PropertyBlock::HoldsTexture(const Texture* t) const {
    for (const auto& [id, entry] : values_) {
        const TextureSlot* s = std::get_if<TextureSlot>(&entry.value);
        if (s && s->texture == t) return true;
    }
    return false;
}

// Entries are copied with their names and without Slot's collision check; ids absent from other
// keep their values.
void PropertyBlock::CopyFrom(const PropertyBlock& other) {
    for (const auto& [id, entry] : other.values_) values_[id] = entry;
}

}  // namespace engine
