#pragma once
// Field-by-field copies of components, used when a template or a live object is copied.
// References to objects and components inside the copied tree are redirected to their copies;
// references outside it are kept as they are.
#include <unordered_map>

namespace engine {

class SceneObject;
class Component;
struct FieldType;

struct CloneMap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
};

// Copies every reflected field (serialized and state) of `source` into `destination`, which
// must be of the same type.
void CopyComponentFields(const Component& source, Component& destination, const CloneMap& map);
// Copies one value of the given type, remapping references.
void CopyValue(const FieldType& type, const void* source, void* destination, const CloneMap& map);

}  // namespace engine
