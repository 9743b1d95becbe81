#pragma once
// Game components the bike refers to that are not in the tree yet: the skidmark mesh and the
// rider, crash and camera components. The bike holds them by pointer only; fields of these
// types are not part of the scene format until the types exist.
namespace rivlo {
class SkidmarkController;
class BikerAnimationTargets;
class CameraController;
class RagdollActivator;
}  // namespace rivlo
