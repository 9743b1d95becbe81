/*
 * Finds the common root of a transform and a set of others by walking up from each, and remembers
 * the last answer.
 */
#include "engine/rigging/hierarchy_isolation.hpp"

#include <utility>

#include "engine/scene/transform.hpp"

namespace engine {

namespace {
const Transform* TopOf(const Transform* t) {
    while (t->parent()) t = t->parent();
    return t;
}
}  // namespace

const Transform* HierarchyIsolation::RootOf(const Transform& self, std::vector<Transform*>& referenced,
                                            std::uint64_t structureVersion) {
    // Roots change only with the structure (reparenting moves its version on).
    if (valid_ && version_ == structureVersion && self_ == &self && referenced == last_) return root_;
    const Transform* root = TopOf(&self);
    // Entries must not be null, since TopOf follows each one.
    for (const Transform* t : referenced)
        if (TopOf(t) != root) {
            root = nullptr;
            break;
        }
    std::swap(last_, referenced);
    self_ = &self;
    root_ = root;
    version_ = structureVersion;
    valid_ = true;
    return root_;
}

}  // namespace engine
