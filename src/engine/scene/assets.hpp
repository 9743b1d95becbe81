#pragma once
// Files the scene refers to by path: templates, data assets (reflected records stored as
// JSON) and any asset kind a module registers a loader for (clips, textures, meshes). Paths
// are relative to the asset root and may not leave it; each file is read once and shared.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class World;
class Template;
struct FieldType;

class Assets {
public:
    // Returns null and logs the reason when the file cannot be read.
    using Loader = std::function<std::shared_ptr<void>(const std::filesystem::path& file, World& world)>;

    Assets(World& world, std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    // The path joined to the asset root, unchecked: for tools and tests that write files.
    std::filesystem::path Resolve(const std::string& path) const { return root_ / path; }
    // The file an asset path names, inside the asset root or else the folder `near` (the
    // folder of the file that names it); false with `error` when the path is refused
    // (engine/scene/asset_path.hpp).
    bool ResolveFile(const std::string& path, std::filesystem::path& out, std::string& error,
                     const std::filesystem::path& near = {}) const;

    template <typename T>
    void RegisterLoader(std::function<std::shared_ptr<T>(const std::filesystem::path&, World&)> load) {
        loaders_[typeid(T)] = [load](const std::filesystem::path& f, World& w) { return std::static_pointer_cast<void>(load(f, w)); };
    }
    bool HasLoader(std::type_index type) const { return loaders_.count(type) > 0; }
    template <typename T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadAs(typeid(T), path, nullptr));
    }
    // For reflected asset fields: a registered loader, else a data asset read into a record.
    std::shared_ptr<void> LoadAs(std::type_index type, const std::string& path, const FieldType* field,
                                 const std::filesystem::path& near = {});
    std::shared_ptr<Template> LoadTemplate(const std::string& path, const std::filesystem::path& near = {});

    // Templates are read once and kept. Edited template files are read again by forgetting
    // them: Forget drops the templates of these files and every kept template that instances
    // or names one of them, nested, and returns what it dropped so that Restore can put it
    // back when the new reads are refused.
    using TemplateEntries = std::map<std::string, std::shared_ptr<Template>>;
    TemplateEntries ForgetTemplates(const std::vector<std::filesystem::path>& files);
    void RestoreTemplates(const TemplateEntries& entries);
    // Reads a template file anew and keeps it; null with `error` ("FILE: problem") when it
    // does not read.
    std::shared_ptr<Template> ReadTemplate(const std::filesystem::path& file, std::string& error);
    // These files and every template file the kept templates of them read, nested.
    std::vector<std::filesystem::path> TemplateFilesUsedBy(const std::vector<std::filesystem::path>& files) const;
    // The path a cached asset is known by: the file it was read from (as resolved), or the
    // name it was added with; empty when the asset is not in the cache.
    std::string PathOf(const void* asset) const;
    // Adds an asset made in code under a path, as if it had been loaded.
    void Add(std::type_index type, const std::string& path, std::shared_ptr<void> asset);

private:
    World& world_;
    std::filesystem::path root_;
    std::map<std::type_index, Loader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::map<std::string, std::shared_ptr<Template>> templates_;
    std::set<std::string> loading_;  // templates being read, to refuse one that contains itself
};

}  // namespace engine
