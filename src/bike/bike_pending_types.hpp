#pragma once
// Types the bike refers to that belong to modules not in the tree yet: the audio module of the
// engine, and the skidmark, rider, crash and camera components of the game. The bike holds
// them by pointer only. Fields of these types are not part of the scene format until the types
// exist; their records list them so that the layout is complete.
namespace engine {
class AudioSource;
}  // namespace engine

namespace rivlo {
class SkidmarkController;
class BikerAnimationTargets;
class CameraController;
class RagdollActivator;
}  // namespace rivlo
