#pragma once
// Files written by someone else: helpers that write a file into a test's own asset folder and
// read it back with the loader of its kind, returning the error text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/input_script.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_json.hpp"
#include "support/test_world.hpp"

namespace engine::testing {

enum class FileKind { Scene, Template, InputScript, BuildList, Splines };

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads `file` (inside the world's asset folder) as `kind`; empty on success, else the error
// (and for loaders that log, what they logged).
inline std::string ReadAs(World& world, FileKind kind, const std::filesystem::path& file) {
    std::string error;
    switch (kind) {
    case FileKind::Scene: {
        SceneFileContent content;
        if (ReadSceneFile(world, file, content, error)) {
            DiscardDormant(world, content.roots);
            return {};
        }
        return error;
    }
    case FileKind::Template: return ReadTemplateFile(world, file, error) ? std::string() : error;
    case FileKind::InputScript: {
        InputScript script;
        return script.Load(file, error) ? std::string() : error;
    }
    case FileKind::BuildList: {
        const std::size_t before = world.log().entries().size();
        if (world.scenes().LoadBuildList(std::filesystem::relative(file, world.config().assetRoot).string()))
            return {};
        return world.log().entries().size() > before ? world.log().entries().back().text : "failed, nothing logged";
    }
    case FileKind::Splines: {
        SplineReadResult r = ReadSplinesFile(file.string());
        return r.ok ? std::string() : r.error;
    }
    }
    return "unknown kind";
}

}  // namespace engine::testing
