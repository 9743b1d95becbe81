#include "validate_files.hpp"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/input/input_script.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "world_setup.hpp"

namespace rivlo::app {

namespace {

enum class FileKind { Scene, Template, InputScript, Unknown };

FileKind KindOf(const std::filesystem::path& file) {
    if (file.extension() == ".txt") return FileKind::InputScript;
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("root")) return FileKind::Template;
    if (j.is_object()) return FileKind::Scene;
    return FileKind::Unknown;
}

}  // namespace

int ValidateFiles(const std::vector<std::filesystem::path>& files, const std::filesystem::path& assets,
                  const engine::LoadLimits& limits) {
    int failures = 0;
    for (const auto& file : files) {
        engine::WorldSettings settings;
        settings.assetRoot = assets;
        settings.limits = limits;
        settings.strictValues = true;
        engine::World world(settings);
        PrepareWorld(world);
        std::string error;
        bool ok = false;
        switch (KindOf(file)) {
        case FileKind::InputScript: {
            engine::InputScript script;
            ok = script.Load(file, error, limits.fileBytes);
            break;
        }
        case FileKind::Template: ok = engine::ReadTemplateFile(world, file, error) != nullptr; break;
        case FileKind::Scene:
        case FileKind::Unknown: {
            engine::SceneFileContent content;
            ok = engine::ReadSceneFile(world, file, content, error);
            engine::DiscardDormant(world, content.roots);
            break;
        }
        }
        for (const auto& e : world.log().entries())
            if (e.level != engine::LogLevel::Info) std::cerr << e.text << '\n';
        if (ok) {
            std::cout << file.string() << ": ok\n";
        } else {
            std::cerr << error << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace rivlo::app
