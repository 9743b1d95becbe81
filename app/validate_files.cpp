/*
 * Runs each file through the reader for its kind and turns the outcomes into printed lines and one
 * exit code. Every file gets a fresh world, so the log read afterwards holds no entries from an
 * earlier file. A check answers through its result, the error text or the world's log, and
 * ValidateFiles() merges them: a logged error fails a file even when its own reader accepted it.
 */
#include "validate_files.hpp"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/input/input_script.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/scene/world.hpp"
#include "file_kind.hpp"
#include "world_setup.hpp"

namespace rivlo::app {

namespace {

// A scene is checked by loading it as the game does, creation included, so that what its
// components report when they come to life is reported here too.
bool CheckScene(engine::World& world, const std::filesystem::path& file) {
    // The count covers this world's whole log, so an error logged by a component fails a scene
    // that did load.
    return world.scenes().LoadSceneFileNow(file) && world.log().Count(engine::LogLevel::Error) == 0;
}

// The list's shape, then that every scene file it names is there.
bool CheckBuildList(engine::World& world, const std::filesystem::path& file, const std::filesystem::path& assets,
                    std::string& error) {
    engine::SceneManager& scenes = world.scenes();
    // Made absolute because the path comes from the caller, while a bare name such as "build.json"
    // is taken relative to the asset root.
    if (!scenes.LoadBuildList(std::filesystem::absolute(file).string())) return false;
    for (int i = 0; i < scenes.sceneCountInBuild(); ++i) {
        const std::filesystem::path scene = assets / scenes.buildFile(i);
        if (std::filesystem::is_regular_file(scene)) continue;
        // Gathers the missing files, one to a line, instead of stopping at the first; the third
        // entry is reported as /scenes/2/file. The result below relies on `error` being empty on
        // entry.
        error += (error.empty() ? "" : "\n") + file.string() + ": /scenes/" + std::to_string(i) + "/file: no scene file " +
                 scene.string();
    }
    return error.empty();
}

bool CheckDataAsset(engine::World& world, const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    // Malformed JSON gives a discarded value, not an exception. contains() is false for that and
    // for anything but an object, so both end in this message and j["type"] is read only where it
    // exists.
    if (!j.contains("type") || !j["type"].is_string()) {
        error = file.string() + ": /: a data asset names its \"type\"";
        return false;
    }
    const std::string name = j["type"].get<std::string>();
    const engine::FieldType* type = DataAssetType(world.types(), name);
    if (!type) {
        error = file.string() + ": /type: no field of any component holds \"" + name + "\" data assets";
        return false;
    }
    // An object from the type's own factory, held as void and filled through the type's record. It
    // is dropped on return, since only the success of the read counts.
    std::shared_ptr<void> asset = type->createAsset();
    return engine::ReadDataAssetFile(world, file, *type->record(), asset.get(), error);
}

bool CheckMesh(engine::World& world, const std::filesystem::path& file, std::string& note) {
    if (!world.assets().HasLoader(typeid(engine::Mesh))) {
        note = " (not checked: this build reads no mesh files)";
        return true;
    }
    return world.assets().LoadAs(typeid(engine::Mesh), std::filesystem::absolute(file).string(), nullptr) != nullptr &&
           world.log().Count(engine::LogLevel::Error) == 0;
}

}  // namespace

int ValidateFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& assets) {
    int failures = 0;
    for (const auto& file : files) {
        engine::WorldSettings settings;
        settings.assetRoot = assets;
        engine::World world(settings);
        PrepareWorld(world);
        std::string error, note;
        bool ok = false;
        const FileKind kind = KindOfFile(file);
        switch (kind) {
        case FileKind::InputScript: {
            engine::InputScript script;
            ok = script.Load(file, error);
            break;
        }
        case FileKind::Template: ok = engine::ReadTemplateFile(world, file, error) != nullptr; break;
        case FileKind::Scene: ok = CheckScene(world, file); break;
        case FileKind::BuildList: ok = CheckBuildList(world, file, assets, error); break;
        case FileKind::DataAsset: ok = CheckDataAsset(world, file, error); break;
        case FileKind::Mesh: ok = CheckMesh(world, file, note); break;
        case FileKind::Unreadable: error = file.string() + ": cannot be read"; break;
        }
        bool brokenReference = false;  // a file the game would start without, such as a broken mesh
        // Warnings are printed but do not fail the file; a single Error entry does.
        for (const auto& e : world.log().entries()) {
            if (e.level != engine::LogLevel::Info) std::cerr << e.text << '\n';
            brokenReference = brokenReference || e.level == engine::LogLevel::Error;
        }
        // A check's own message is kept, and the general ones fill in when only the log has the
        // reason. Scenes and meshes with logged errors arrive with ok already false and so take
        // the second branch.
        if (ok && brokenReference) {
            ok = false;
            error = file.string() + ": a file it refers to does not load (see above)";
        } else if (!ok && error.empty() && brokenReference) {
            error = file.string() + ": does not load (see above)";
        }
        if (ok) {
            std::cout << file.string() << ": ok, " << FileKindName(kind) << note << '\n';
        } else {
            if (!error.empty()) std::cerr << error << '\n';
            ++failures;
        }
    }
    // An empty list counts as success.
    return failures == 0 ? 0 : 1;
}

}  // namespace rivlo::app
