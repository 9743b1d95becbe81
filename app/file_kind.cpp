/*
 * Classifies a file by its first bytes and then by its top-level JSON keys, and finds the field
 * type behind a data asset's record name by walking the registered types. Neither function reports
 * errors: an unknown or broken file still gets a kind, and an unknown record gives null.
 */
#include "file_kind.hpp"

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/scene/type_info.hpp"
#include "engine/scene/type_registry.hpp"

namespace rivlo::app {

const char* FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::BuildList: return "build list";
    case FileKind::Scene: return "scene";
    case FileKind::Template: return "template";
    case FileKind::DataAsset: return "data asset";
    case FileKind::InputScript: return "input script";
    case FileKind::Mesh: return "mesh";
    case FileKind::Unreadable: return "unreadable file";
    }
    return "";
}

FileKind KindOfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return FileKind::Unreadable;
    char magic[4] = {};
    in.read(magic, 4);
    if (in.gcount() == 4 && std::string(magic, 4) == "glTF") return FileKind::Mesh;
    // A file shorter than four bytes leaves the stream in a failed state, and seekg would then do
    // nothing.
    in.clear();
    in.seekg(0);
    // Text that is not JSON is an input script; the scene reader reports JSON that is broken.
    const bool jsonLike = [&] {
        char c = 0;
        while (in.get(c))
            if (!std::isspace(static_cast<unsigned char>(c))) return c == '{' || c == '[';
        // An empty or all-whitespace file ends up here and counts as an input script.
        return false;
    }();
    if (!jsonLike) return FileKind::InputScript;
    in.clear();
    in.seekg(0);
    // Parses without exceptions: broken JSON gives a discarded value, which is not an object and
    // so falls to Scene, as does a top-level array.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) return FileKind::Scene;
    // The order decides when several keys are present: "root" wins over all others, and "objects"
    // keeps a file with "scenes" or "fields" from being taken for a build list or data asset.
    if (j.contains("root")) return FileKind::Template;
    if (j.contains("scenes") && !j.contains("objects")) return FileKind::BuildList;
    if (j.contains("fields") && !j.contains("objects")) return FileKind::DataAsset;
    if (j.contains("asset") && j["asset"].is_object() && j["asset"].contains("version")) return FileKind::Mesh;
    return FileKind::Scene;
}

const engine::FieldType* DataAssetType(const engine::TypeRegistry& types, const std::string& recordName) {
    std::set<const engine::TypeInfo*> seen;
    const engine::FieldType* found = nullptr;
    std::function<void(const engine::FieldType&)> visitField;
    std::function<void(const engine::TypeInfo&)> visitRecord = [&](const engine::TypeInfo& record) {
        // Records can refer to each other in circles; visiting each one once makes the walk end.
        if (!seen.insert(&record).second) return;
        for (const engine::FieldInfo& f : record.fields)
            if (!found) visitField(*f.type);
    };
    visitField = [&](const engine::FieldType& t) {
        if (t.kind == engine::FieldKind::Array && t.element) return visitField(*t.element);
        if (!t.record) return;
        const engine::TypeInfo& record = *t.record();
        // Only an asset reference that can create its asset matches; other record fields are
        // searched for nested ones. The first match ends the search.
        if (t.kind == engine::FieldKind::AssetRef && t.createAsset && record.name == recordName) {
            found = &t;
            return;
        }
        visitRecord(record);
    };
    for (const engine::TypeInfo* type : types.all())
        if (!found) visitRecord(*type);
    return found;
}

}  // namespace rivlo::app
