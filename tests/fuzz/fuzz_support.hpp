#pragma once
// Shared by the fuzz harnesses: the input as text, files written for loaders that read paths,
// and a world that knows the game's types and finds the shipped templates.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/scene/world.hpp"
#include "game_registry.hpp"

namespace rivlo::fuzz {

inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own, made once.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("rivlo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const auto file = ScratchFolder() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return file;
}

// One world for the whole run; its asset root holds the shipped templates and media.
inline engine::World& FuzzWorld(const std::filesystem::path& assetRoot = RIVLO_SOURCE_DIR "/assets") {
    static std::unique_ptr<engine::World> world = [&] {
        engine::WorldSettings s;
        s.assetRoot = assetRoot;
        s.settingsFile = ScratchFolder() / "world-settings.json";
        auto w = std::make_unique<engine::World>(s);
        RegisterGameTypes(w->types());
        return w;
    }();
    return *world;
}

}  // namespace rivlo::fuzz
