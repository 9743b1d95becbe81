#include "engine/scene/assets.hpp"

#include "engine/scene/field_type.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"

namespace engine {

Assets::Assets(World& world, std::filesystem::path root) : world_(world), root_(std::move(root)) {}

std::filesystem::path Assets::Resolve(const std::string& path) const {
    std::filesystem::path p(path);
    return p.is_absolute() ? p : root_ / p;
}

std::shared_ptr<void> Assets::LoadAs(std::type_index type, const std::string& path, const FieldType* field) {
    auto key = std::make_pair(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::shared_ptr<void> asset;
    if (auto l = loaders_.find(type); l != loaders_.end()) {
        asset = l->second(Resolve(path), world_);
    } else if (field && field->createAsset && field->record) {
        asset = field->createAsset();
        std::string error;
        if (!ReadDataAssetFile(world_, Resolve(path), *field->record(), asset.get(), error)) {
            world_.log().Error(error);
            asset.reset();
        }
    } else {
        world_.log().Error(Resolve(path).string() + ": no loader for assets of this kind");
    }
    if (asset) cache_[key] = asset;
    return asset;
}

std::shared_ptr<Template> Assets::LoadTemplate(const std::string& path) {
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    if (!loading_.insert(path).second) {
        world_.log().Error(Resolve(path).string() + ": the template contains an instance of itself");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Template> t = ReadTemplateFile(world_, Resolve(path), error);
    loading_.erase(path);
    // A failure is remembered too: a file instancing a broken template a thousand times
    // must not read it a thousand times.
    templates_[path] = t;
    if (!t) world_.log().Error(error);
    return t;
}

void Assets::Add(std::type_index type, const std::string& path, std::shared_ptr<void> asset) {
    cache_[std::make_pair(type, path)] = std::move(asset);
}

}  // namespace engine
