/*
 * Holds two tables indexed by a bone's numeric value, one of names and one of parents, with the
 * lookups that read them. Both follow the order of the enumeration, so a bone added or moved there
 * has to be added or moved in both. The name and parent lookups check the range before indexing
 * and give a fallback for values outside it.
 */
#include "engine/animation/human_body_bones.hpp"

namespace engine {

namespace {
using B = HumanBodyBones;

// Each number has to equal its row's position, because HumanBoneName indexes by bone value and
// does not search: Spine is 7 and reads row 7.
constexpr EnumEntry kBones[] = {
    {0, "Hips"},
    {1, "LeftUpperLeg"},
    {2, "RightUpperLeg"},
    {3, "LeftLowerLeg"},
    {4, "RightLowerLeg"},
    {5, "LeftFoot"},
    {6, "RightFoot"},
    {7, "Spine"},
    {8, "Chest"},
    {9, "UpperChest"},
    {10, "Neck"},
    {11, "Head"},
    {12, "LeftShoulder"},
    {13, "RightShoulder"},
    {14, "LeftUpperArm"},
    {15, "RightUpperArm"},
    {16, "LeftLowerArm"},
    {17, "RightLowerArm"},
    {18, "LeftHand"},
    {19, "RightHand"},
    {20, "LeftToes"},
    {21, "RightToes"},
    {22, "LeftEye"},
    {23, "RightEye"},
    {24, "Jaw"},
    {25, "LeftThumbProximal"},
    {26, "LeftThumbIntermediate"},
    {27, "LeftThumbDistal"},
    {28, "LeftIndexProximal"},
    {29, "LeftIndexIntermediate"},
    {30, "LeftIndexDistal"},
    {31, "LeftMiddleProximal"},
    {32, "LeftMiddleIntermediate"},
    {33, "LeftMiddleDistal"},
    {34, "LeftRingProximal"},
    {35, "LeftRingIntermediate"},
    {36, "LeftRingDistal"},
    {37, "LeftLittleProximal"},
    {38, "LeftLittleIntermediate"},
    {39, "LeftLittleDistal"},
    {40, "RightThumbProximal"},
    {41, "RightThumbIntermediate"},
    {42, "RightThumbDistal"},
    {43, "RightIndexProximal"},
    {44, "RightIndexIntermediate"},
    {45, "RightIndexDistal"},
    {46, "RightMiddleProximal"},
    {47, "RightMiddleIntermediate"},
    {48, "RightMiddleDistal"},
    {49, "RightRingProximal"},
    {50, "RightRingIntermediate"},
    {51, "RightRingDistal"},
    {52, "RightLittleProximal"},
    {53, "RightLittleIntermediate"},
    {54, "RightLittleDistal"},
};
// Catches a missing or extra row at compile time, but not two swapped rows, as only the count is
// compared.
static_assert(sizeof(kBones) / sizeof(kBones[0]) == kHumanBoneCount);

// Row i holds the parent of bone i. The first joint of a finger hangs from the hand and the others
// from the joint before: row 26, LeftThumbIntermediate, holds LeftThumbProximal.
constexpr HumanBodyBones kParents[] = {
    B::LastBone,
    B::Hips,
    B::Hips,
    B::LeftUpperLeg,
    B::RightUpperLeg,
    B::LeftLowerLeg,
    B::RightLowerLeg,
    B::Hips,
    B::Spine,
    B::Chest,
    B::UpperChest,
    B::Neck,
    B::UpperChest,
    B::UpperChest,
    B::LeftShoulder,
    B::RightShoulder,
    B::LeftUpperArm,
    B::RightUpperArm,
    B::LeftLowerArm,
    B::RightLowerArm,
    B::LeftFoot,
    B::RightFoot,
    B::Head,
    B::Head,
    B::Head,
    B::LeftHand,
    B::LeftThumbProximal,
    B::LeftThumbIntermediate,
    B::LeftHand,
    B::LeftIndexProximal,
    B::LeftIndexIntermediate,
    B::LeftHand,
    B::LeftMiddleProximal,
    B::LeftMiddleIntermediate,
    B::LeftHand,
    B::LeftRingProximal,
    B::LeftRingIntermediate,
    B::LeftHand,
    B::LeftLittleProximal,
    B::LeftLittleIntermediate,
    B::RightHand,
    B::RightThumbProximal,
    B::RightThumbIntermediate,
    B::RightHand,
    B::RightIndexProximal,
    B::RightIndexIntermediate,
    B::RightHand,
    B::RightMiddleProximal,
    B::RightMiddleIntermediate,
    B::RightHand,
    B::RightRingProximal,
    B::RightRingIntermediate,
    B::RightHand,
    B::RightLittleProximal,
    B::RightLittleIntermediate,
};
static_assert(sizeof(kParents) / sizeof(kParents[0]) == kHumanBoneCount);

// LastBone has the value 55, equal to the count, so it fails here too.
bool InRange(HumanBodyBones bone) {
    const int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount;
}
}  // namespace

std::string_view HumanBoneName(HumanBodyBones bone) {
    // Tested first, since the range check below would give the marker an empty name.
    if (bone == HumanBodyBones::LastBone) return "LastBone";
    return InRange(bone) ? kBones[static_cast<int>(bone)].name : "";
}

HumanBodyBones HumanBoneParent(HumanBodyBones bone) {
    // Hips and values out of range both give LastBone, so a climb through the parents can end on
    // that one value.
    return InRange(bone) ? kParents[static_cast<int>(bone)] : HumanBodyBones::LastBone;
}

// The pointer is not read; its type alone selects the overload for this enumeration.
std::span<const EnumEntry> EnumEntries(HumanBodyBones*) {
    return kBones;
}

}  // namespace engine
