/*
 * Captures a rectangle of a composed terrain into a JSON copy-stamp asset. RunCopy parses the
 * region and parts, has TerrainSession load and compose the scene, and passes the tiles to
 * CaptureCopy. AssetText then turns the result into text, with layers and templates as paths
 * relative to the asset root where possible, and WriteAtomically puts it in place. The text is
 * complete before the output is touched. Bad arguments end with exit code 2, later failures with
 * 1.
 */
#include "copy_command.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene/assets.hpp"
#include "engine/scene/field_json.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain_session.hpp"

namespace rivlo::app {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

Json Size(TexelSize s) { return Json{{"x", s.x}, {"y", s.y}}; }

// A layer by its file when it came from one under the asset root, else written out inline.
Json LayerJson(engine::World& world, const std::shared_ptr<engine::TerrainLayer>& layer) {
    // With the root "/assets", "/assets/layers/grass.json" is stored as "layers/grass.json". A
    // file outside the root gives a relative path that starts with "..", which would tie the asset
    // to this machine's folders, so such a layer is written out in full instead.
    const fs::path file = world.assets().PathOf(layer.get());
    std::error_code ec;
    if (!file.empty() && fs::is_regular_file(file, ec)) {
        const fs::path relative = fs::relative(file, world.assets().root(), ec);
        if (!ec && !relative.empty() && *relative.begin() != "..") return relative.generic_string();
    }
    // FieldsToJson yields the members without the enclosing braces, so they are added before
    // parsing.
    return Json::parse("{" + engine::FieldsToJson(engine::TypeInfoOf<engine::TerrainLayer>(), layer.get(), "") + "}");
}

// A template by its file under the asset root (else the file as it was read); null for one
// made in code.
Json TemplateJson(engine::World& world, const std::shared_ptr<engine::Template>& t) {
    // Unlike a layer, a template is never written inline: outside the asset root its source path
    // is stored unchanged, and without a source there is nothing to refer to.
    if (!t || t->source.empty()) return nullptr;
    std::error_code ec;
    const fs::path relative = fs::relative(t->source, world.assets().root(), ec);
    if (!ec && !relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return t->source.generic_string();
}

// A null pointer means the copy has no trees, and is written as JSON null rather than as an empty
// object. DetailsJson does the same.
Json TreesJson(engine::World& world, const TreeCopyData* trees) {
    if (!trees) return nullptr;
    Json prototypes = Json::array();
    for (const TreePrototypeSerializable& p : trees->prototypes)
        prototypes.push_back({{"bendFactor", p.bendFactor}, {"navMeshLod", p.navMeshLod}, {"template", TemplateJson(world, p.templateObject)}});
    return {{"prototypes", prototypes}, {"dataSize", Size(trees->dataSize)}, {"positionsData", trees->positionsData},
            {"randomsData", trees->randomsData}};
}

Json DetailsJson(engine::World& world, const DetailCopyData* details) {
    if (!details) return nullptr;
    Json layers = Json::array();
    for (const DetailCopyData::Layer& l : details->layers) {
        Json prototype = Json::parse("{" + engine::FieldsToJson(engine::TypeInfoOf<DetailPrototypeSerializable>(), &l.prototype, "") + "}");
        // Replaces whatever the generic field writer put here with the template's path, in the
        // same form the tree prototypes use.
        prototype["prototype"] = TemplateJson(world, l.prototype.prototype);
        layers.push_back({{"prototype", prototype}, {"dataSize", Size(l.dataSize)}, {"bytes", l.bytes}});
    }
    return {{"layers", layers}};
}

// One field a line, so that the file reads (and diffs) field by field.
std::string AssetText(engine::World& world, const CopyStamp& c) {
    // The outer object is put together by hand because dump() would print it either all on one
    // line or with every array element on its own. Each value is dumped compactly after its key,
    // and the last one gets no comma, as JSON requires.
    Json layers = Json::array();
    for (const auto& layer : c.layers) layers.push_back(LayerJson(world, layer));
    const std::pair<const char*, Json> fields[] = {
        {"layers", layers},
        {"heightRenorm", {c.heightRenorm.x, c.heightRenorm.y}},
        {"treeData", TreesJson(world, c.treeData.get())},
        {"detailData", DetailsJson(world, c.detailData.get())},
        {"heightSize", Size(c.heightSize)},
        {"indexWeightSize", Size(c.indexWeightSize)},
        {"holeSize", Size(c.holeSize)},
        {"heightData", c.heightData},
        {"indexData", c.indexData},
        {"weightData", c.weightData},
        {"holeData", c.holeData}};
    std::string text = std::string("{\"type\": \"") + CopyStamp::kTypeName + "\", \"fields\": {\n";
    for (std::size_t i = 0; i < std::size(fields); ++i)
        text += "  \"" + std::string(fields[i].first) + "\": " + fields[i].second.dump() + (i + 1 < std::size(fields) ? ",\n" : "\n");
    return text + "}}\n";
}

// Writes to a file beside the destination and renames it over, so a reader sees either the old
// asset or the whole new one. The staging file is removed on both failure paths.
bool WriteAtomically(const fs::path& out, const std::string& text, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(out, ec)) {
        error = out.string() + ": is a folder";
        return false;
    }
    const fs::path staging = out.string() + ".partial-" + std::to_string(getpid());
    {
        std::ofstream file(staging, std::ios::binary | std::ios::trunc);
        file << text;
        // Closed by hand before the check, because buffered text may reach the disk only now and a
        // failure would otherwise go unnoticed in the destructor.
        file.close();
        if (!file) {
            fs::remove(staging, ec);
            error = out.string() + ": cannot write";
            return false;
        }
    }
    fs::rename(staging, out, ec);
    if (ec) {
        fs::remove(staging, ec);
        error = out.string() + ": cannot write";
        return false;
    }
    return true;
}

std::string Numbers(engine::Vector3 v) {
    std::ostringstream s;
    s << '[' << v.x << ", " << v.y << ", " << v.z << ']';
    return s.str();
}

}  // namespace

// CLI11 keeps references to the fields of o and fills them while parsing, so o must outlive the
// parse. Region and parts stay plain text here; RunCopy parses them.
CLI::App* AddCopyCommand(CLI::App& app, CopyOptions& o) {
    CLI::App* cmd = app.add_subcommand("copy", "compose a scene's terrain and capture an area of it into a copy-stamp asset");
    cmd->add_option("--scene", o.scene, "scene file")->required()->check(CLI::ExistingFile);
    cmd->add_option("--region", o.region, "the area: X,Z,W,H in metres (−x, −z corner, width, depth)")->required();
    cmd->add_option("--out", o.out, "copy-stamp asset (JSON) to write")->required();
    cmd->add_option("--parts", o.parts, "what to capture, a list of: heights, texturing, holes, trees, details (all by default)");
    cmd->add_option("--threads", o.threads, "worker threads, 0 for every core")->check(CLI::NonNegativeNumber);
    return cmd;
}

bool ParseCopyParts(const std::string& text, CopyParts& parts, std::string& error) {
    // Everything starts switched off, so the list names exactly what is captured: "heights,trees"
    // leaves texturing, holes and details out. An empty text is accepted and selects nothing, and
    // repeating a word changes nothing. An empty word between commas, as in "heights,,trees", is
    // an error.
    parts = {false, false, false, false, false};
    const std::pair<const char*, bool*> words[] = {{"heights", &parts.heights}, {"texturing", &parts.texturing},
                                                   {"holes", &parts.holes}, {"trees", &parts.trees},
                                                   {"details", &parts.details}};
    std::istringstream list(text);
    std::string word;
    while (std::getline(list, word, ',')) {
        bool known = false;
        for (const auto& [name, flag] : words)
            if (word == name) known = *flag = true;
        if (!known) {
            error = "--parts: \"" + word + "\" is not one of heights, texturing, holes, trees, details";
            return false;
        }
    }
    return true;
}

bool ParseCopyRegion(const std::string& text, CopyRegion& region, std::string& error) {
    float v[4] = {};
    const char* p = text.data();
    const char* end = p + text.size();
    for (int i = 0; i < 4; ++i) {
        // from_chars ignores the locale and skips no spaces, so "10, 5,20,30" is rejected. It does
        // accept "inf" and "nan", hence the isfinite test. The first three numbers must be
        // followed by a comma and the fourth by the end of the text, so both a missing and a fifth
        // number fail.
        const auto r = std::from_chars(p, end, v[i]);
        const bool last = i == 3;
        if (r.ec != std::errc() || !std::isfinite(v[i]) || (last ? r.ptr != end : (r.ptr == end || *r.ptr != ','))) {
            error = "--region: \"" + text + "\" is not X,Z,W,H (four numbers in metres)";
            return false;
        }
        // Steps over the comma. In "-10,5,20,30" the first number ends at offset 3, and the next
        // one is read from offset 4.
        p = r.ptr + (last ? 0 : 1);
    }
    region = {v[0], v[1], v[2], v[3]};
    // Zero is refused as well as negative sizes. The region has already been assigned by now, so
    // callers must not use it when this returns false.
    if (!(region.width > 0) || !(region.depth > 0)) {
        error = "--region: \"" + text + "\": the width and depth must be above 0";
        return false;
    }
    return true;
}

int RunCopy(const CopyOptions& o) {
    CopyRegion region;
    std::string error;
    CopyParts parts;
    // Both arguments are checked before the session exists, so a typing mistake costs no loading
    // or composing.
    if (!ParseCopyRegion(o.region, region, error) || !ParseCopyParts(o.parts, parts, error)) {
        std::cerr << "rivlo copy: " << error << '\n';
        return 2;
    }
    TerrainSession session(o.assets, o.threads, false);
    if (!session.Load(o.scene, error) || !session.ComposeAll(error)) {
        std::cerr << "rivlo copy: " << error << '\n';
        return 1;
    }
    engine::World& world = session.world();
    const std::vector<engine::TerrainTile*> tiles = session.composer().terrains();
    const CopyCapture capture = CaptureCopy(tiles, region, parts);
    // A missing copy is how CaptureCopy reports failure; the reason is in its error field, and the
    // region is printed as the user typed it.
    if (!capture.copy) {
        std::cerr << "rivlo copy: " << o.scene.string() << ": --region " << o.region << ": " << capture.error << '\n';
        return 1;
    }
    if (!WriteAtomically(o.out, AssetText(world, *capture.copy), error)) {
        std::cerr << "rivlo copy: " << error << '\n';
        return 1;
    }
    const CopyStamp& c = *capture.copy;
    // Reports the region held by the capture result, not the one parsed from the command line.
    std::cout << "copied " << capture.region.width << " x " << capture.region.depth << " m from (" << capture.region.x
              << ", " << capture.region.z << ") into " << o.out.string() << ": heights " << c.heightSize.x << " x "
              << c.heightSize.y << ", " << c.layers.size() << " layers, " << (capture.holes ? "holes" : "no holes")
              << ", " << (c.treeData ? c.treeData->prototypes.size() : 0) << " tree prototypes, "
              << (c.detailData ? c.detailData->layers.size() : 0) << " detail layers\n";
    if (capture.layersDropped > 0)
        std::cout << "  " << capture.layersDropped << " texels named layers beyond the 32 a copy can hold\n";
    // A ready-made hint for pasting: the tree and detail flags appear only when the copy holds
    // that data, and position and scale come from the capture.
    std::cout << "paste it in place with a CopyPasteStamp (\"version\": 2";
    if (c.treeData) std::cout << ", \"applyTrees\": true";
    if (c.detailData) std::cout << ", \"applyDetails\": true";
    std::cout << ") at position " << Numbers(capture.position) << " with scale " << Numbers(capture.scale) << '\n';
    return 0;
}

}  // namespace rivlo::app
