// Writes the road pieces as a binary glTF file:
//   generate_road_models [output-directory]     (default: assets/models; writes road.glb)
//   generate_road_models --check [directory]    exit 1 unless the stored file is what this
//                                               program makes
// The recipe uses plain arithmetic only, so the bytes are the same on every machine.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "generator_options.hpp"
#include "road_pieces.hpp"
#include "engine/render/model_writer.hpp"

namespace {

// Pairs the model with its file stem; media::CheckAll hands each one to CheckRoadFile, which
// appends ".glb" to the name.
struct RoadFile {
    std::string name;
    engine::Model model;
};

// Encodes the recipe afresh and compares it with the stored file byte for byte, with no tolerance.
// Returns an empty string on a match, otherwise the problem for CheckAll to print.
std::string CheckRoadFile(const std::filesystem::path& dir, const RoadFile& file) {
    const std::filesystem::path path = dir / (file.name + ".glb");
    std::string why;
    const std::vector<std::uint8_t> made = engine::EncodeModelGlb(file.model, why);
    if (made.empty()) return file.name + ": " + why;
    // The error_code overload makes a failed lookup return false instead of throwing, so it is
    // reported as missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return path.string() + ": missing (run generate_road_models)";
    // Sized from the stored file, not from the fresh bytes, so a length difference alone makes the
    // vectors unequal.
    std::vector<std::uint8_t> stored(std::filesystem::file_size(path, ec));
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    const bool read = f && std::fread(stored.data(), 1, stored.size(), f) == stored.size();
    if (f) std::fclose(f);
    if (!read || stored != made) return path.string() + ": differs from the generator's (run generate_road_models)";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "generate_road_models";
    int exitCode = 0;
    const auto options = media::ParseGeneratorOptions(argc, argv, "assets/models", exitCode);
    if (!options) return exitCode;
    // A list of one, because CheckAll iterates over a range; the write loop below uses the same
    // list.
    const std::vector<RoadFile> files = {{"road", art::RoadPieces()}};
    if (options->check) return media::CheckAll(program, options->dir, files, CheckRoadFile);
    for (const RoadFile& file : files) {
        std::string error;
        if (!engine::WriteModelFile(file.model, options->dir / (file.name + ".glb"), error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        }
        int triangles = 0;
        // Nodes without a mesh add no triangles but still count as pieces in the printed line.
        // Three indices make one triangle, so 36 indices count as 12.
        for (const auto& node : file.model.nodes)
            if (node.mesh) triangles += static_cast<int>(node.mesh->triangles().size()) / 3;
        std::printf("%s: %s.glb, %zu pieces, %d triangles\n", program, file.name.c_str(), file.model.nodes.size(),
                    triangles);
    }
    return 0;
}
