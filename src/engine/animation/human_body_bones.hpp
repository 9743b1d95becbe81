#pragma once
// The bones of a humanoid skeleton. The order is the usual one for humanoid rigs (legs, then
// spine and head, shoulders and arms, toes, eyes, jaw, then the fingers of the left and the
// right hand from thumb to little finger, proximal to distal), with one change: UpperChest
// follows Chest instead of coming last. So every bone comes after its parent, and walking the
// bones in order while copying world rotations never disturbs a bone already copied.
// LastBone ends the list and is not a bone. Scene files name bones by these names.
#include <span>
#include <string_view>

#include "engine/scene/field_type.hpp"

namespace engine {

enum class HumanBodyBones {
    Hips,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    LeftThumbProximal,
    LeftThumbIntermediate,
    LeftThumbDistal,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    LeftMiddleProximal,
    LeftMiddleIntermediate,
    LeftMiddleDistal,
    LeftRingProximal,
    LeftRingIntermediate,
    LeftRingDistal,
    LeftLittleProximal,
    LeftLittleIntermediate,
    LeftLittleDistal,
    RightThumbProximal,
    RightThumbIntermediate,
    RightThumbDistal,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    RightMiddleProximal,
    RightMiddleIntermediate,
    RightMiddleDistal,
    RightRingProximal,
    RightRingIntermediate,
    RightRingDistal,
    RightLittleProximal,
    RightLittleIntermediate,
    RightLittleDistal,
    LastBone,
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

// The bone's name; "LastBone" for the marker and "" for values outside the enumeration.
std::string_view HumanBoneName(HumanBodyBones bone);
// The parent bone in a full skeleton (LastBone for Hips); UpperChest, Neck and the shoulders
// hang from UpperChest, which a skeleton may lack (then they hang from Chest).
HumanBodyBones HumanBoneParent(HumanBodyBones bone);
// Every bone but the marker, for scene files.
std::span<const EnumEntry> EnumEntries(HumanBodyBones*);

}  // namespace engine
