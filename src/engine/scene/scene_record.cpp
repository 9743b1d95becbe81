/*
 * Flattens a scene's object tree into a list of shapes and value digests, against which a later
 * reading of the file is compared index by index. PatchScene puts the edited file's objects
 * through the same FileOrder and DigestObject, so both sides agree on order and hashing.
 */
#include "engine/scene/scene_record.hpp"

#include "engine/scene/component.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/value_digest.hpp"

namespace engine {

ObjectDigest DigestObject(const SceneObject& o) {
    ObjectDigest out;
    Digest header;
    header.Text(o.tag());
    header.Plain(o.layer());
    out.header = header.value();
    const Transform& t = o.transform();
    Digest pose;
    pose.Plain(t.localPosition());
    pose.Plain(t.localRotation());
    pose.Plain(t.localScale());
    out.pose = pose.value();
    out.active = o.activeSelf();
    for (const auto& c : o.components()) {
        Digest d;
        // The enabled flag is hashed with the fields, so switching it alone already marks the
        // component as changed.
        d.Plain(c->enabled());
        DigestFields(d, c->type(), c->type().self(c.get()));
        out.components.push_back(d.value());
    }
    return out;
}

std::vector<SceneObject*> FileOrder(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> order;
    // Roots and children are pushed in reverse because the last one pushed comes out first: roots
    // A and B, with C under A, give A, C, B.
    std::vector<SceneObject*> open(roots.rbegin(), roots.rend());
    while (!open.empty()) {
        SceneObject* o = open.back();
        open.pop_back();
        order.push_back(o);
        const auto& children = o->transform().children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) open.push_back(&(*it)->sceneObject());
    }
    return order;
}

SceneRecord RecordScene(const std::string& sceneName, const std::vector<SceneObject*>& roots,
                        std::vector<std::filesystem::path> templates) {
    SceneRecord record;
    record.sceneName = sceneName;
    record.rootCount = roots.size();
    record.templates = std::move(templates);
    for (SceneObject* o : FileOrder(roots)) {
        RecordedObject r;
        r.object = o->handle();
        r.name = o->name();
        r.childCount = o->transform().children().size();
        // Types are kept by address, and Patcher compares those addresses to notice added, removed
        // or reordered components.
        for (const auto& c : o->components()) r.componentTypes.push_back(&c->type());
        r.digest = DigestObject(*o);
        record.objects.push_back(std::move(r));
    }
    return record;
}

}  // namespace engine
