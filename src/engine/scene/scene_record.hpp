#pragma once
// What a scene file made, remembered when it was read and before any of it ran: per object of
// the file (template instances expanded), in depth-first file order, the object it became, its
// shape (name, children, component types) and digests of the values it was read with. An
// edited file is matched against this record, not looked up by path, so objects that the run
// moved, renamed or re-parented (a camera rig leaving its bike) are still found, and only the
// values the file changed are told apart from those the run changed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/object_handle.hpp"

namespace engine {

class SceneObject;
struct TypeInfo;

// Digests of an object's own values as read: each part is compared and brought over alone.
struct ObjectDigest {
    std::uint64_t header = 0;               // tag and layer
    std::uint64_t pose = 0;                 // local position, rotation and scale
    bool active = true;                     // its own active flag
    std::vector<std::uint64_t> components;  // per component: enabled flag and serialized fields
    bool operator==(const ObjectDigest&) const = default;
};

ObjectDigest DigestObject(const SceneObject& object);

struct RecordedObject {
    ObjectHandle object;
    std::string name;
    std::size_t childCount = 0;
    std::vector<const TypeInfo*> componentTypes;
    ObjectDigest digest;
};

struct SceneRecord {
    std::string sceneName;
    std::size_t rootCount = 0;
    std::vector<RecordedObject> objects;         // depth first, in file order
    std::vector<std::filesystem::path> templates;  // template files the file itself reads
};

// The objects under `roots`, depth first in file order (each object before its children).
std::vector<SceneObject*> FileOrder(const std::vector<SceneObject*>& roots);
// Call on a file's dormant objects, before they wake.
SceneRecord RecordScene(const std::string& sceneName, const std::vector<SceneObject*>& roots,
                        std::vector<std::filesystem::path> templates);

}  // namespace engine
