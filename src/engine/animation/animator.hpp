#pragma once
// The animator of a character: for a humanoid, the map from humanoid bones to the transforms
// of its skeleton. Scenes list the bones they have as {"bone": name, "transform": path}; a
// skeleton may lack any bone, and looking up a missing bone gives null. The map is plain scene
// data, so copies of a template point at the copy's own skeleton.
#include <vector>

#include "engine/animation/human_body_bones.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

struct HumanBoneMapping {
    HumanBodyBones bone = HumanBodyBones::Hips;
    Transform* transform = nullptr;

    static void Reflect(Reflector<HumanBoneMapping>& r) {
        r.Field("bone", &HumanBoneMapping::bone).Field("transform", &HumanBoneMapping::transform);
    }
};

class Animator : public Component {
public:
    static constexpr const char* kTypeName = "Animator";
    static constexpr const char* kDescription = "Humanoid skeleton: finds the bones of a rider or ragdoll by their human role.";

    std::vector<HumanBoneMapping> humanBones;

    // True when the map names at least one bone.
    bool isHuman() const { return !humanBones.empty(); }
    // The bone's transform, or null when the skeleton lacks it (or for LastBone). When a bone
    // is listed twice the first entry counts.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    // Maps (or re-maps) a bone; null removes it.
    void SetBoneTransform(HumanBodyBones bone, Transform* transform);

    static void Reflect(Reflector<Animator>& r) { r.Field("humanBones", &Animator::humanBones); }
};

}  // namespace engine
