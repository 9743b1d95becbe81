#pragma once
// Simple shapes that scene files can name as meshes without a model file: "builtin/cube"
// (1 m cube), "builtin/plane" (10 m square in the x-z plane, facing up) and "builtin/sphere"
// (1 m across). Front faces are clockwise seen from outside, with normals and texture
// coordinates.
#include <memory>

namespace engine {

class Assets;
class Mesh;

std::shared_ptr<Mesh> MakeCubeMesh(float size = 1);
std::shared_ptr<Mesh> MakePlaneMesh(float size = 10, int divisions = 10);
std::shared_ptr<Mesh> MakeSphereMesh(float diameter = 1, int segments = 24, int rings = 16);

// Registers the shapes under their names in the world's assets.
void AddBuiltinMeshes(Assets& assets);

}  // namespace engine
