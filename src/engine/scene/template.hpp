#pragma once
// A stored object tree that is instantiated at run time. Its objects are never active and no
// callback runs on them; World::Instantiate deep-copies them, remapping references that point
// inside the template to the copies.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_object.hpp"

namespace engine {

class World;

class Template {
public:
    Template(World& world, std::string name);
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    ~Template();

    SceneObject& root() const { return *root_; }
    const std::string& name() const { return root_->name(); }
    // A new object of the template under `parent` (the root when null).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);

    std::filesystem::path source;  // the file it was read from, if any
    // Template files its own file reads (its instances and template fields), not nested ones.
    std::vector<std::filesystem::path> uses;

private:
    friend class World;
    World& world_;
    std::shared_ptr<ObjectSlots> slots_;  // outlives objects_: their handles resolve through it
    std::shared_ptr<TransformPool> transforms_;  // outlives objects_: it holds their transforms
    std::vector<std::unique_ptr<SceneObject>> objects_;
    SceneObject* root_ = nullptr;
};

}  // namespace engine
