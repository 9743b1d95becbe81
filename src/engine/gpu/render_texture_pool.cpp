/*
 * Lends out render textures and takes them back for reuse. Slots stay in slots_ whether lent or
 * free, with inUse telling them apart, and each loan gets the next value of serial_. A scope mark
 * is just that counter's value, so leaks are the loans with a higher serial.
 */
#include "engine/gpu/render_texture_pool.hpp"

#include <algorithm>

namespace engine {

RenderTexture* RenderTexturePool::GetTemporary(const TextureDesc& desc, std::string_view name) {
    TextureDesc wanted = desc;
    wanted.width = std::max(1, desc.width);
    wanted.height = std::max(1, desc.height);
    Slot* slot = nullptr;
    for (Slot& s : slots_) {
        if (!s.inUse && s.texture->Desc() == wanted) {
            slot = &s;
            break;
        }
    }
    if (slot) {
        slot->texture->ZeroFill();
        slot->texture->ResetSamplerState();
    } else {
        // The texture lives behind a unique_ptr, so pointers already handed out survive growth of
        // slots_.
        slots_.push_back({std::make_unique<RenderTexture>(wanted), false, 0});
        slot = &slots_.back();
        slot->texture->pooled_ = true;
    }
    slot->inUse = true;
    // Incremented before use: after a mark of 3 the next loan gets 4, which passes the serial >
    // mark test.
    slot->serial = ++serial_;
    slot->texture->SetName(name);
    return slot->texture.get();
}

bool RenderTexturePool::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) return false;
    // Only addresses are compared, so a pointer foreign to the pool is never dereferenced.
    for (Slot& s : slots_) {
        if (s.texture.get() == texture) {
            if (!s.inUse) return false;
            s.inUse = false;
            return true;
        }
    }
    return false;
}

std::vector<std::string> RenderTexturePool::Outstanding(ScopeMark mark) const {
    std::vector<const Slot*> out;
    for (const Slot& s : slots_)
        if (s.inUse && s.serial > mark) out.push_back(&s);
    // Reuse leaves slots out of loan order (slot 0 may hold serial 5 and slot 1 serial 2), hence
    // the sort.
    std::sort(out.begin(), out.end(), [](const Slot* a, const Slot* b) { return a->serial < b->serial; });
    std::vector<std::string> names;
    for (const Slot* s : out) names.push_back(s->texture->Name() + " " + Describe(s->texture->Desc()));
    return names;
}

int RenderTexturePool::InUseCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.inUse; }));
}

int RenderTexturePool::FreeCount() const { return static_cast<int>(slots_.size()) - InUseCount(); }

// Pointers to released textures dangle after this.
void RenderTexturePool::Trim() {
    std::erase_if(slots_, [](const Slot& s) { return !s.inUse; });
}

}  // namespace engine
