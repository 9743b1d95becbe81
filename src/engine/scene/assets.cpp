/*
 * Finds, loads and keeps the files that scenes name. A path is resolved to a file, the file's
 * string is looked up in a cache, and only a miss reads the disk. Assets are keyed by type and
 * path and kept only when loading succeeds; templates have a map of their own, where a failed read
 * stays as null. To reread edited templates, ForgetTemplates hands back what it drops, and
 * RestoreTemplates can put that back.
 */
#include "engine/scene/assets.hpp"

#include "engine/scene/asset_path.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

namespace engine {

Assets::Assets(World& world, std::filesystem::path root) : world_(world), root_(std::move(root)) {}

bool Assets::ResolveFile(const std::string& path, std::filesystem::path& out, std::string& error,
                         const std::filesystem::path& near) const {
    const std::filesystem::path roots[] = {root_, near};
    return ResolveAssetPath(roots, path, out, error);
}

std::shared_ptr<void> Assets::LoadAs(std::type_index type, const std::string& path, const FieldType* field,
                                     const std::filesystem::path& near) {
    // Assets made in code are found under the name they were added with.
    if (auto it = cache_.find(std::make_pair(type, path)); it != cache_.end()) return it->second;
    std::filesystem::path file;
    std::string error;
    if (!ResolveFile(path, file, error, near)) {
        world_.log().Error(error);
        return nullptr;
    }
    // The type is part of the key, so one file can be held as two kinds of asset.
    auto key = std::make_pair(type, file.string());
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::shared_ptr<void> asset;
    // A registered loader wins over the record reader, even for a field that could create its own
    // data asset.
    if (auto l = loaders_.find(type); l != loaders_.end()) {
        asset = l->second(file, world_);
    } else if (field && field->createAsset && field->record) {
        asset = field->createAsset();
        if (!ReadDataAssetFile(world_, file, *field->record(), asset.get(), error)) {
            world_.log().Error(error);
            // A partly filled record is neither returned nor cached, so the next request reads the
            // file again.
            asset.reset();
        }
    } else {
        world_.log().Error(file.string() + ": no loader for assets of this kind");
    }
    if (asset) cache_[key] = asset;
    return asset;
}

std::shared_ptr<Template> Assets::LoadTemplate(const std::string& path, const std::filesystem::path& near) {
    std::filesystem::path file;
    std::string error;
    if (!ResolveFile(path, file, error, near)) {
        world_.log().Error(error);
        return nullptr;
    }
    // The entry may be null from an earlier failed read; it is returned without logging a second
    // time.
    if (auto it = templates_.find(file.string()); it != templates_.end()) return it->second;
    std::shared_ptr<Template> t = ReadTemplate(file, error);
    if (!t) world_.log().Error(error);
    return t;
}

std::shared_ptr<Template> Assets::ReadTemplate(const std::filesystem::path& file, std::string& error) {
    const std::string key = file.string();
    // The mark stays until ReadTemplateFile returns, so a nested read of the same file fails here
    // instead of recursing without end.
    if (!loading_.insert(key).second) {
        error = key + ": the template contains an instance of itself";
        return nullptr;
    }
    std::shared_ptr<Template> t = ReadTemplateFile(world_, file, error);
    loading_.erase(key);
    // A failure is remembered too: a file instancing a broken template a thousand times
    // must not read it a thousand times.
    templates_[key] = t;
    return t;
}

Assets::TemplateEntries Assets::ForgetTemplates(const std::vector<std::filesystem::path>& files) {
    std::set<std::string> gone;
    for (const auto& f : files) gone.insert(f.string());
    // Users of a dropped template go too, until no kept one uses a dropped one.
    for (bool more = true; more;) {
        // Each pass can expose more users. If A uses B, B uses C and C is forgotten, a pass
        // visiting A first adds only B; the next adds A, and a last one finds nothing new.
        more = false;
        for (const auto& [key, t] : templates_) {
            if (!t || gone.count(key)) continue;
            for (const auto& used : t->uses)
                if (gone.count(used.string())) {
                    more = gone.insert(key).second || more;
                    break;
                }
        }
    }
    TemplateEntries dropped;
    for (const std::string& key : gone)
        if (auto it = templates_.find(key); it != templates_.end()) {
            // The returned map shares ownership, so dropped templates stay alive for a later
            // restore.
            dropped.insert(*it);
            templates_.erase(it);
        }
    return dropped;
}

// Overwrites whatever was read under the same keys since; other keys are left alone.
void Assets::RestoreTemplates(const TemplateEntries& entries) {
    for (const auto& [key, t] : entries) templates_[key] = t;
}

std::vector<std::filesystem::path> Assets::TemplateFilesUsedBy(const std::vector<std::filesystem::path>& files) const {
    std::vector<std::filesystem::path> out;
    std::set<std::string> seen;
    // Used as a stack, hence the reversed order: files A, B with A using C come out as A, C, B.
    // The seen set drops duplicates and ends cycles.
    std::vector<std::filesystem::path> open(files.rbegin(), files.rend());
    while (!open.empty()) {
        std::filesystem::path f = std::move(open.back());
        open.pop_back();
        if (!seen.insert(f.string()).second) continue;
        out.push_back(f);
        if (auto it = templates_.find(f.string()); it != templates_.end() && it->second)
            for (auto u = it->second->uses.rbegin(); u != it->second->uses.rend(); ++u) open.push_back(*u);
    }
    return out;
}

std::string Assets::PathOf(const void* asset) const {
    // A linear search; an asset held under several keys gives the first in key order.
    for (const auto& [key, value] : cache_)
        if (value.get() == asset) return key.second;
    return {};
}

void Assets::Add(std::type_index type, const std::string& path, std::shared_ptr<void> asset) {
    cache_[std::make_pair(type, path)] = std::move(asset);
}

}  // namespace engine
