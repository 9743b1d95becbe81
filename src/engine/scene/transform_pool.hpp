#pragma once
// Storage for the transforms of a world and its templates, in blocks, handed out in order.
// Objects created together (a template's instance) get neighbouring transforms, so that a pose
// update walking a character's hierarchy reads one compact run of memory instead of lines
// scattered between names, components and their own allocations.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

class TransformPool {
public:
    TransformPool() = default;
    TransformPool(const TransformPool&) = delete;
    TransformPool& operator=(const TransformPool&) = delete;
    ~TransformPool();

    // A new transform owned by `owner`; freed slots are reused first, the last freed first.
    Transform* Create(SceneObject& owner);
    void Destroy(Transform* transform);

private:
    static constexpr std::size_t kPerBlock = 64;
    struct Block;
    struct BlockDeleter {
        void operator()(Block* block) const;
    };
    std::vector<std::unique_ptr<Block, BlockDeleter>> blocks_;
    std::size_t usedInLast_ = kPerBlock;  // slots of the last block handed out so far
    std::vector<void*> free_;             // destroyed transforms' slots
};

}  // namespace engine
