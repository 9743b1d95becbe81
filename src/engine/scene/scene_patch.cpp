#include "engine/scene/scene_patch.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/value_copy.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

using Json = nlohmann::json;

// An object's own entry: everything but its children, which are compared one by one. A
// template instance is compared whole, since its children mix the template's with the file's.
Json OwnEntry(const Json& entry) {
    if (!entry.is_object() || entry.contains("template")) return entry;
    Json own = entry;
    own.erase("children");
    return own;
}

const Json& ChildrenOf(const Json& entry) {
    static const Json kNone = Json::array();
    return entry.is_object() && entry.contains("children") && entry["children"].is_array() ? entry["children"] : kNone;
}

// The first child of `parent` (or root of the world) with that name, skipping objects the run
// destroyed or is about to.
SceneObject* LiveChild(World& world, SceneObject* parent, const std::string& name) {
    if (!parent) {
        for (SceneObject* r : world.roots())
            if (!r->destroyed() && r->name() == name) return r;
        return nullptr;
    }
    for (Transform* t : parent->transform().children())
        if (!t->sceneObject().destroyed() && t->sceneObject().name() == name) return &t->sceneObject();
    return nullptr;
}

bool SameComponentTypes(const SceneObject& a, const SceneObject& b) {
    if (a.components().size() != b.components().size()) return false;
    for (std::size_t i = 0; i < a.components().size(); ++i)
        if (&a.components()[i]->type() != &b.components()[i]->type()) return false;
    return true;
}

class Patcher {
public:
    explicit Patcher(World& world) : world_(world) {}

    std::string problem;  // why a reload is needed, when it is

    // Pairs the fresh (dormant) object with the live one of the same place, and their
    // subtrees as far as the file describes them; notes the objects whose entries changed.
    bool Match(const Json& before, const Json& after, SceneObject& fresh, SceneObject* liveParent) {
        SceneObject* live = LiveChild(world_, liveParent, fresh.name());
        if (!live) return Fail("no live object " + Where(liveParent, fresh.name()));
        if (before.is_object() && after.is_object() && before.contains("template") != after.contains("template"))
            return Fail(live->path() + " became or stopped being a template instance");
        const bool changed = OwnEntry(before) != OwnEntry(after);
        if (after.is_object() && after.contains("template")) {
            instanceRoots_.push_back(&fresh);
            if (!MatchSubtree(fresh, *live)) return false;
        } else {
            if (!Pair(fresh, *live)) return false;
            const Json& b = ChildrenOf(before);
            const Json& a = ChildrenOf(after);
            const auto& freshChildren = fresh.transform().children();
            if (a.size() != b.size() || a.size() != freshChildren.size())
                return Fail("children of " + live->path() + " were added or removed");
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!SameIdentity(b[i], a[i])) return Fail("children of " + live->path() + " were renamed or reordered");
                if (!Match(b[i], a[i], freshChildren[i]->sceneObject(), live)) return false;
            }
        }
        if (changed) changed_.push_back({&fresh, live});
        return true;
    }

    // Brings every changed object up to date: off, new values, on again.
    std::vector<std::string> Apply() {
        std::vector<std::string> paths;
        for (const auto& [fresh, live] : changed_) {
            live->SetActive(false);
            if (IsInstanceRoot(*fresh))
                CopySubtree(*fresh, *live);
            else
                CopyObject(*fresh, *live);
            live->SetActive(fresh->activeSelf());
            paths.push_back(live->path());
        }
        return paths;
    }

    bool anyChanged() const { return !changed_.empty(); }

    static bool SameIdentity(const Json& a, const Json& b) {
        auto id = [](const Json& e) {
            if (!e.is_object()) return Json();
            Json k = Json::object();
            if (e.contains("name")) k["name"] = e["name"];
            if (e.contains("template")) k["template"] = e["template"];
            return k;
        };
        return id(a) == id(b);
    }

private:
    bool Fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    static std::string Where(const SceneObject* parent, const std::string& name) {
        return parent ? parent->path() + "/" + name : name;
    }

    bool Pair(SceneObject& fresh, SceneObject& live) {
        if (!SameComponentTypes(fresh, live)) return Fail("components of " + live.path() + " were added or removed");
        map_.objects[&fresh] = &live;
        for (std::size_t i = 0; i < fresh.components().size(); ++i)
            map_.components[fresh.components()[i].get()] = live.components()[i].get();
        return true;
    }

    // A template instance: the whole tree, child by child.
    bool MatchSubtree(SceneObject& fresh, SceneObject& live) {
        if (!Pair(fresh, live)) return false;
        for (Transform* t : fresh.transform().children()) {
            SceneObject* l = LiveChild(world_, &live, t->sceneObject().name());
            if (!l) return Fail("no live object " + live.path() + "/" + t->sceneObject().name());
            if (!MatchSubtree(t->sceneObject(), *l)) return false;
        }
        return true;
    }

    bool IsInstanceRoot(const SceneObject& o) const {
        for (const SceneObject* r : instanceRoots_)
            if (r == &o) return true;
        return false;
    }

    void CopyObject(const SceneObject& fresh, SceneObject& live) {
        live.SetTag(fresh.tag());
        live.SetLayer(fresh.layer());
        Transform& t = live.transform();
        t.SetLocalPosition(fresh.transform().localPosition());
        t.SetLocalRotation(fresh.transform().localRotation());
        t.SetLocalScale(fresh.transform().localScale());
        for (const auto& c : fresh.components()) {
            Component* dst = map_.components.at(c.get());
            const TypeInfo& type = c->type();
            const void* from = type.self(const_cast<Component*>(c.get()));
            void* to = type.self(dst);
            // Serialized fields only: run-time state belongs to the live component.
            for (const FieldInfo& f : type.fields)
                if (f.serialized) CopyValue(*f.type, f.access(const_cast<void*>(from)), f.access(to), map_);
            dst->SetEnabled(c->enabled());
        }
    }

    void CopySubtree(const SceneObject& fresh, SceneObject& live) {
        CopyObject(fresh, live);
        for (Transform* t : fresh.transform().children()) {
            SceneObject& f = t->sceneObject();
            SceneObject* l = map_.objects.at(&f);
            l->SetActive(f.activeSelf());
            CopySubtree(f, *l);
        }
    }

    World& world_;
    CloneMap map_;
    std::vector<std::pair<SceneObject*, SceneObject*>> changed_;
    std::vector<const SceneObject*> instanceRoots_;
};

}  // namespace

ScenePatchResult PatchScene(World& world, const std::string& previousText, const std::string& newText,
                            const std::string& fileLabel) {
    ScenePatchResult result;
    SceneFileContent fresh;
    if (!ReadSceneText(world, newText, fileLabel, fresh, result.message)) {
        result.outcome = ScenePatchOutcome::Invalid;
        return result;
    }
    struct Discard {
        World& world;
        std::vector<SceneObject*>& roots;
        ~Discard() { DiscardDormant(world, roots); }
    } discard{world, fresh.roots};

    const Json before = Json::parse(previousText, nullptr, false);
    const Json after = Json::parse(newText, nullptr, false);
    auto reload = [&](std::string why) {
        result.outcome = ScenePatchOutcome::NeedsReload;
        result.message = std::move(why);
        return result;
    };
    if (before.is_discarded() || !before.is_object()) return reload("the previous text is not a scene");
    if (before == after) return result;
    if (before.value("scene", std::string()) != after.value("scene", std::string()))
        return reload("the scene name changed");
    static const Json kNone = Json::array();
    const Json& b = before.contains("objects") ? before["objects"] : kNone;
    const Json& a = after.contains("objects") ? after["objects"] : kNone;
    if (!b.is_array() || a.size() != b.size() || a.size() != fresh.roots.size())
        return reload("objects were added or removed at the top of the scene");

    Patcher patcher(world);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!Patcher::SameIdentity(b[i], a[i])) return reload("objects at the top of the scene were renamed or reordered");
        if (!patcher.Match(b[i], a[i], *fresh.roots[i], nullptr)) return reload(patcher.problem);
    }
    if (!patcher.anyChanged()) return result;
    result.outcome = ScenePatchOutcome::Patched;
    result.changedObjects = patcher.Apply();
    return result;
}

}  // namespace engine
