#pragma once
// How much a file read from outside may ask of the engine. Scenes, templates, data assets,
// scripts and settings are written by hand, downloaded and shared, so every reader checks what
// it is told against these figures before building or allocating anything; going over one is a
// clear error naming the file, the place and the limit. Each limit has a name, so tools can
// change it (`rivlo validate --limit objects=500000 level.json`); the defaults fit the bundled
// game with a wide margin. docs/scene-format.md lists them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct LoadLimits {
    std::int64_t fileBytes = 64 << 20;   // bytes in one scene, template, data, script or media file
    std::int64_t jsonDepth = 512;        // nesting of JSON arrays and objects in one file
    std::int64_t depth = 128;            // nesting of scene objects, template instances included
    std::int64_t objects = 250000;       // objects one scene or template makes, templates expanded
    std::int64_t particles = 100000;     // capacity of one particle system
    std::int64_t arrayLength = 1 << 20;  // elements of one array field (tree instances, curve keys)
};

struct LoadLimitInfo {
    const char* name;
    std::int64_t LoadLimits::*value;
    const char* meaning;
};

// Every limit with its name, in the order the documentation lists them.
std::span<const LoadLimitInfo> LoadLimitTable();
// Applies "NAME=VALUE" (a whole number from 1); false with `error` naming the problem.
bool SetLoadLimit(LoadLimits& limits, std::string_view assignment, std::string& error);

}  // namespace engine
