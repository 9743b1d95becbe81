#pragma once
// Types the bike refers to that belong to components not in the tree yet: the rider, crash and
// camera components of the game. The bike holds them by pointer only. Fields of these types are
// not part of the scene format until the types exist; their records list them so that the
// layout is complete.
namespace rivlo {
class BikerAnimationTargets;
class CameraController;
class RagdollActivator;
}  // namespace rivlo
