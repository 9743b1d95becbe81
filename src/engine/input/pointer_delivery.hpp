#pragma once
// Hands the frame's pointer events to the PointerHandler components of their target objects.
namespace engine {

class World;

void DeliverPointerEvents(World& world);

}  // namespace engine
