#include "engine/camera/camera.hpp"

#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/scene/world_system.hpp"

namespace engine {

namespace {
// The last answer of Camera::Main and the structure version it holds for: which camera is the
// first live one changes only with the shape of the live world, and walking every object
// below every root for it cost a sixth of a riding frame in a big world. Created when the
// first camera goes live; until then Main walks the world.
class MainCameraCache final : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    bool valid = false;
    std::uint64_t version = 0;
    Camera* camera = nullptr;
};

Camera* FindCameraIn(const SceneObject& object) {
    if (!object.activeInHierarchy()) return nullptr;
    if (Camera* c = object.GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    for (const Transform* child : object.transform().children())
        if (Camera* c = FindCameraIn(child->sceneObject())) return c;
    return nullptr;
}
}  // namespace

Camera* Camera::Main(const World& world) {
    MainCameraCache* cache = world.findSystem<MainCameraCache>();
    if (cache && cache->valid && cache->version == world.structureVersion()) return cache->camera;
    Camera* found = nullptr;
    for (const SceneObject* root : world.roots())
        if ((found = FindCameraIn(*root)) != nullptr) break;
    if (cache) {
        cache->valid = true;
        cache->version = world.structureVersion();
        cache->camera = found;
    }
    return found;
}

void Camera::OnEnable() { world().system<MainCameraCache>(); }

Vector3 Camera::viewPosition() const { return transform().position(); }
Quaternion Camera::viewRotation() const { return transform().rotation(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    Quaternion inv = viewRotation().Inverse();
    return Matrix4x4::Rotate(inv) * Matrix4x4::Translate(-viewPosition());
}

}  // namespace engine
