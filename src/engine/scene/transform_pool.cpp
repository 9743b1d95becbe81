/*
 * Hands out raw, aligned slots and builds transforms in them, taking a freed slot before an unused
 * one. Destroy ends the transform's life but keeps its memory for a later Create; blocks are
 * released only with the pool, which runs no transform destructors itself.
 */
#include "engine/scene/transform_pool.hpp"

#include <new>

#include "engine/scene/transform.hpp"

namespace engine {

struct TransformPool::Block {
    alignas(Transform) unsigned char slots[kPerBlock][sizeof(Transform)];
};

void TransformPool::BlockDeleter::operator()(Block* block) const {
    ::operator delete(block, std::align_val_t(alignof(Block)));
}

TransformPool::~TransformPool() = default;

Transform* TransformPool::Create(SceneObject& owner) {
    void* slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        // The count starts at kPerBlock, so the first Create allocates a block although blocks_ is
        // empty.
        if (usedInLast_ == kPerBlock) {
            void* raw = ::operator new(sizeof(Block), std::align_val_t(alignof(Block)));
            blocks_.emplace_back(static_cast<Block*>(raw));
            usedInLast_ = 0;
        }
        slot = blocks_.back()->slots[usedInLast_++];
    }
    return new (slot) Transform(owner);
}

void TransformPool::Destroy(Transform* transform) {
    if (!transform) return;
    transform->~Transform();
    free_.push_back(transform);
}

}  // namespace engine
