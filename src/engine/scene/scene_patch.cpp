#include "engine/scene/scene_patch.hpp"

#include <algorithm>

#include "engine/scene/assets.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/scene_record.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/value_copy.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

// A fresh object read from the new text, the live one it stands for and what changed.
struct Change {
    const SceneObject* fresh;
    SceneObject* live;
    RecordedObject* record;
    ObjectDigest digest;
};

class Patcher {
public:
    Patcher(SceneRecord& record, const std::vector<SceneObject*>& freshRoots) : record_(record), roots_(freshRoots) {}

    std::string problem;  // why a reload is needed, when it is

    // Lays the fresh objects over the record and the live objects: false when the shapes differ
    // or a live object is gone.
    bool Match() {
        if (roots_.size() != record_.rootCount) return Fail("objects were added or removed at the top of the scene");
        fresh_ = FileOrder(roots_);
        std::size_t next = 0;
        for (std::size_t i = 0; i < roots_.size(); ++i)
            if (!MatchShape(*roots_[i], nullptr, next)) return false;
        if (next != record_.objects.size()) return Fail("objects were added or removed");
        for (std::size_t i = 0; i < fresh_.size(); ++i)
            if (!Pair(*fresh_[i], record_.objects[i])) return false;
        return true;
    }

    // The objects whose values as read differ from the record.
    void FindChanges() {
        for (std::size_t i = 0; i < fresh_.size(); ++i) {
            RecordedObject& r = record_.objects[i];
            ObjectDigest d = DigestObject(*fresh_[i]);
            if (d != r.digest) changes_.push_back({fresh_[i], r.object.Get(), &r, std::move(d)});
        }
    }
    bool anyChanged() const { return !changes_.empty(); }

    // Brings every changed object up to date: off, the changed values, on again.
    std::vector<std::string> Apply() {
        std::vector<std::string> paths;
        for (Change& c : changes_) {
            const ObjectDigest& was = c.record->digest;
            const bool active = was.active != c.digest.active ? c.fresh->activeSelf() : c.live->activeSelf();
            c.live->SetActive(false);
            Copy(*c.fresh, *c.live, was, c.digest);
            c.live->SetActive(active);
            c.record->digest = std::move(c.digest);
            paths.push_back(c.fresh->path());
        }
        return paths;
    }

private:
    bool Fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }

    // The fresh subtree at `o` against the record from index `next` on, in file order.
    bool MatchShape(const SceneObject& o, const SceneObject* parent, std::size_t& next) {
        if (next >= record_.objects.size()) return Fail("objects were added under " + Where(parent));
        const RecordedObject& r = record_.objects[next++];
        if (r.name != o.name()) return Fail((parent ? "children of " + parent->path() : std::string("objects at the top of the scene")) +
                                            " were renamed or reordered");
        const auto& children = o.transform().children();
        if (children.size() != r.childCount) return Fail("children of " + o.path() + " were added or removed");
        if (o.components().size() != r.componentTypes.size()) return Fail("components of " + o.path() + " were added or removed");
        for (std::size_t i = 0; i < r.componentTypes.size(); ++i)
            if (&o.components()[i]->type() != r.componentTypes[i])
                return Fail("components of " + o.path() + " were added, removed or reordered");
        for (const Transform* c : children)
            if (!MatchShape(c->sceneObject(), &o, next)) return false;
        return true;
    }
    static std::string Where(const SceneObject* parent) { return parent ? parent->path() : std::string("the top of the scene"); }

    bool Pair(const SceneObject& fresh, const RecordedObject& r) {
        SceneObject* live = r.object.Get();
        if (!live || live->destroyed()) return Fail(fresh.path() + " is no longer in the world");
        const auto& mine = fresh.components();
        const auto& theirs = live->components();
        // The run may add components of its own; those of the file keep their places.
        if (theirs.size() < mine.size()) return Fail(fresh.path() + " lost components while it ran");
        for (std::size_t i = 0; i < mine.size(); ++i) {
            if (&theirs[i]->type() != &mine[i]->type()) return Fail(fresh.path() + " lost components while it ran");
            map_.components[mine[i].get()] = theirs[i].get();
        }
        map_.objects[&fresh] = live;
        return true;
    }

    void Copy(const SceneObject& fresh, SceneObject& live, const ObjectDigest& was, const ObjectDigest& now) {
        if (was.header != now.header) {
            live.SetTag(fresh.tag());
            live.SetLayer(fresh.layer());
        }
        if (was.pose != now.pose) {
            Transform& t = live.transform();
            t.SetLocalPosition(fresh.transform().localPosition());
            t.SetLocalRotation(fresh.transform().localRotation());
            t.SetLocalScale(fresh.transform().localScale());
        }
        for (std::size_t i = 0; i < fresh.components().size(); ++i) {
            if (was.components[i] == now.components[i]) continue;
            Component* src = fresh.components()[i].get();
            Component* dst = map_.components.at(src);
            const TypeInfo& type = src->type();
            void* from = type.self(src);
            void* to = type.self(dst);
            // Serialized fields only: run-time state belongs to the live component.
            for (const FieldInfo& f : type.fields)
                if (f.serialized) CopyValue(*f.type, f.access(from), f.access(to), map_);
            dst->SetEnabled(src->enabled());
        }
    }

    SceneRecord& record_;
    const std::vector<SceneObject*>& roots_;
    std::vector<SceneObject*> fresh_;
    CloneMap map_;
    std::vector<Change> changes_;
};

// Template files read again for a patch, and put back as they were unless it is kept.
class TemplateReread {
public:
    explicit TemplateReread(Assets& assets) : assets_(assets) {}
    ~TemplateReread() {
        if (!keep_) assets_.RestoreTemplates(dropped_);
    }
    // False with `error` naming the first file that does not read.
    bool Read(std::vector<std::filesystem::path> files, std::string& error) {
        dropped_ = assets_.ForgetTemplates(files);
        for (const auto& f : UsedFirst(std::move(files)))
            if (!assets_.ReadTemplate(f, error)) return false;
        return true;
    }
    void Keep() { keep_ = true; }

private:
    // A file before the files that use it, so that a broken one is the one named.
    std::vector<std::filesystem::path> UsedFirst(std::vector<std::filesystem::path> files) const {
        std::vector<std::filesystem::path> order;
        while (!files.empty()) {
            auto usesAnother = [&](const std::filesystem::path& f) {
                auto it = dropped_.find(f.string());
                if (it == dropped_.end() || !it->second) return false;
                const std::vector<std::string> used = UsedBy(*it->second);
                for (const auto& g : files)
                    if (g != f && std::find(used.begin(), used.end(), g.string()) != used.end()) return true;
                return false;
            };
            auto next = std::find_if_not(files.begin(), files.end(), usesAnother);
            if (next == files.end()) next = files.begin();  // a cycle: its read says so
            order.push_back(std::move(*next));
            files.erase(next);
        }
        return order;
    }

    // Files a dropped template reads, nested, as the dropped templates knew them.
    std::vector<std::string> UsedBy(const Template& t) const {
        std::vector<std::string> out;
        std::vector<const Template*> open{&t};
        while (!open.empty()) {
            const Template* o = open.back();
            open.pop_back();
            for (const auto& u : o->uses) {
                if (std::find(out.begin(), out.end(), u.string()) != out.end()) continue;
                out.push_back(u.string());
                if (auto it = dropped_.find(u.string()); it != dropped_.end() && it->second) open.push_back(it->second.get());
            }
        }
        return out;
    }

    Assets& assets_;
    Assets::TemplateEntries dropped_;
    bool keep_ = false;
};

}  // namespace

ScenePatchResult PatchScene(World& world, const std::string& newText, const std::string& fileLabel,
                            const std::vector<std::filesystem::path>& editedTemplates) {
    ScenePatchResult result;
    TemplateReread templates(world.assets());
    auto refuse = [&](ScenePatchOutcome outcome, std::string why) {
        result.outcome = outcome;
        result.message = std::move(why);
        return result;
    };
    std::string error;
    if (!editedTemplates.empty() && !templates.Read(editedTemplates, error))
        return refuse(ScenePatchOutcome::Invalid, error);
    SceneFileContent fresh;
    if (!ReadSceneText(world, newText, fileLabel, fresh, error)) return refuse(ScenePatchOutcome::Invalid, error);
    struct Discard {
        World& world;
        std::vector<SceneObject*>& roots;
        ~Discard() { DiscardDormant(world, roots); }
    } discard{world, fresh.roots};

    // From here the new templates stand: a reload reads them too.
    templates.Keep();
    SceneRecord& record = world.scenes().activeRecord();
    if (fresh.sceneName != record.sceneName) return refuse(ScenePatchOutcome::NeedsReload, "the scene name changed");
    Patcher patcher(record, fresh.roots);
    if (!patcher.Match()) return refuse(ScenePatchOutcome::NeedsReload, patcher.problem);
    record.templates = std::move(fresh.templates);
    patcher.FindChanges();
    if (!patcher.anyChanged()) return result;
    result.outcome = ScenePatchOutcome::Patched;
    result.changedObjects = patcher.Apply();
    return result;
}

}  // namespace engine
