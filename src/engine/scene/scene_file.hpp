#pragma once
// Reading scene, template and data-asset files (JSON; the format is described in
// docs/scene-format.md). Reads are all or nothing: on any error the message names the file
// and the JSON location, and nothing of the file is left in the world.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class SceneObject;
class Template;
struct TypeInfo;
struct FieldType;

struct SceneFileContent {
    std::string sceneName;              // "scene" of the file, else the file's stem
    std::vector<SceneObject*> roots;    // dormant: attach and awaken them to go live
    std::vector<std::filesystem::path> templates;  // template files read for it (instances, fields)
};

// On failure returns false with `error` set; `out` is left empty.
bool ReadSceneFile(World& world, const std::filesystem::path& file, SceneFileContent& out, std::string& error);
bool ReadSceneText(World& world, const std::string& text, const std::string& fileLabel, SceneFileContent& out,
                   std::string& error);
// Null on failure, with `error` set.
std::shared_ptr<Template> ReadTemplateFile(World& world, const std::filesystem::path& file, std::string& error);
// Fills a reflected record from a data-asset file {"type": name, "fields": {...}}.
bool ReadDataAssetFile(World& world, const std::filesystem::path& file, const TypeInfo& record, void* object,
                       std::string& error);
// Sets one value from its scene-file notation (input scripts' `set`); references are looked up
// among the objects in the world. False with `error` ("LABEL: problem") when it does not fit.
bool ReadFieldValue(World& world, const FieldType& type, const std::string& json, const std::string& label, void* field,
                    std::string& error);
// Drops dormant objects that a caller decided not to use.
void DiscardDormant(World& world, std::vector<SceneObject*>& roots);

}  // namespace engine
