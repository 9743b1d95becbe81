#pragma once
// Whether everything a rig driver or builder touches lies in one hierarchy: the topmost
// ancestor of its own object, or null when some transform it names hangs under another root.
// The answer is kept while the world's structure and the set of transforms stay the same, so
// that the frame checks a character's references with one comparison of pointer lists
// rather than a walk up the hierarchy for each.
#include <cstdint>
#include <vector>

namespace engine {

class Transform;

class HierarchyIsolation {
public:
    // `referenced` is the freshly collected set; it is taken over (and the caller's vector
    // receives the previous set, to be reused as scratch).
    const Transform* RootOf(const Transform& self, std::vector<Transform*>& referenced,
                            std::uint64_t structureVersion);

private:
    std::vector<Transform*> last_;
    const Transform* self_ = nullptr;
    const Transform* root_ = nullptr;
    std::uint64_t version_ = 0;
    bool valid_ = false;
};

}  // namespace engine
