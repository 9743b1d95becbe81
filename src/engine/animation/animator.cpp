/*
 * Finds, replaces, adds and removes bone mappings by a linear search that stops at the first entry
 * for the bone.
 */
#include "engine/animation/animator.hpp"

#include <algorithm>

namespace engine {

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    for (const HumanBoneMapping& m : humanBones)
        if (m.bone == bone) return m.transform;
    return nullptr;
}

void Animator::SetBoneTransform(HumanBodyBones bone, Transform* transform) {
    // The end marker is not a bone, so the call leaves the map unchanged.
    if (bone == HumanBodyBones::LastBone) return;
    auto it = std::find_if(humanBones.begin(), humanBones.end(),
                           [&](const HumanBoneMapping& m) { return m.bone == bone; });
    if (!transform) {
        if (it != humanBones.end()) humanBones.erase(it);
    } else if (it != humanBones.end()) {
        it->transform = transform;
    } else {
        humanBones.push_back({bone, transform});
    }
}

}  // namespace engine
