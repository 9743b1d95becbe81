#pragma once
// What kind of file a path holds, told by its content as the game would read it: a build
// list, scene, template, data asset, input script or mesh.
#include <filesystem>
#include <string>

namespace engine {
class TypeRegistry;
struct FieldType;
}  // namespace engine

namespace rivlo::app {

enum class FileKind { BuildList, Scene, Template, DataAsset, InputScript, Mesh, Unreadable };

const char* FileKindName(FileKind kind);

// JSON files by their keys ({"scenes"}, {"root"}, {"type", "fields"}, {"asset"} for glTF,
// else a scene); binary glTF by its magic; other text is an input script. A file that
// cannot be opened is Unreadable.
FileKind KindOfFile(const std::filesystem::path& file);

// The asset field type that holds data assets of the named record type, found among the
// fields of the registered component types; null when no field holds such assets.
const engine::FieldType* DataAssetType(const engine::TypeRegistry& types, const std::string& recordName);

}  // namespace rivlo::app
