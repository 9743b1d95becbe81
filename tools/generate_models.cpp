// Writes the demo's generated art as binary glTF files:
//   generate_models [output-directory]          (default: assets/models)
//   generate_models --check [directory]         exit 1 unless the files there are what this
//                                               program makes
// Each file is written beside its final name and renamed into place, so an interrupted run
// never leaves a half-written model. The output is the same on every run; --check accepts
// another machine's last-bit differences in the maths library and nothing more.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_models.hpp"
#include "generator_options.hpp"
#include "engine/render/model_file.hpp"
#include "engine/render/model_writer.hpp"

namespace {

int Triangles(const engine::Model& model) {
    int n = 0;
    for (const engine::ModelNode& node : model.nodes)
        if (node.mesh) n += static_cast<int>(node.mesh->triangles().size()) / 3;
    return n;
}

// The difference between the stored file and the recipe, or empty.
std::string CheckModel(const std::filesystem::path& dir, const art::ModelFile& file) {
    const std::filesystem::path path = dir / (file.name + ".glb");
    std::string error;
    auto stored = engine::ReadModelFile(path, error);
    if (!stored) return error + " (run generate_models to make it)";
    std::string why;
    const auto made = engine::EncodeModelGlb(file.model, why);
    if (made.empty()) return file.name + ": " + why;
    if (std::filesystem::file_size(path) == made.size()) {
        std::FILE* f = std::fopen(path.string().c_str(), "rb");
        std::vector<std::uint8_t> bytes(made.size());
        const bool read = f && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f) std::fclose(f);
        if (read && bytes == made) return {};
    }
    const auto stale = [&](const std::string& what) { return path.string() + ": " + what + " differs from the generator's (run generate_models)"; };
    if (stored->nodes.size() != file.model.nodes.size()) return stale("the node count");
    for (std::size_t i = 0; i < stored->nodes.size(); ++i) {
        const engine::ModelNode &a = stored->nodes[i], &b = file.model.nodes[i];
        if (a.name != b.name || a.parent != b.parent || !a.mesh != !b.mesh) return stale("node " + b.name);
        if (!a.mesh) continue;
        if (a.mesh->vertexCount() != b.mesh->vertexCount() || a.mesh->triangles().size() != b.mesh->triangles().size())
            return stale("the mesh of node " + b.name);
        for (int v = 0; v < a.mesh->vertexCount(); ++v)
            if (engine::Distance(a.mesh->vertices()[static_cast<std::size_t>(v)], b.mesh->vertices()[static_cast<std::size_t>(v)]) > 1e-5f)
                return stale("vertex " + std::to_string(v) + " of node " + b.name);
    }
    return stale("the file's bytes");
}

int Check(const char* program, const std::filesystem::path& dir) {
    int failures = 0;
    for (const art::ModelFile& file : art::AllModels())
        if (std::string problem = CheckModel(dir, file); !problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
            ++failures;
        }
    if (failures == 0) std::printf("%s: every file in %s is up to date\n", program, dir.string().c_str());
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "generate_models";
    int exitCode = 0;
    const auto options = media::ParseGeneratorOptions(argc, argv, "assets/models", exitCode);
    if (!options) return exitCode;
    const std::filesystem::path& dir = options->dir;
    if (options->check) return Check(program, dir);
    int failures = 0;
    for (const art::ModelFile& file : art::AllModels()) {
        std::string error;
        if (!engine::WriteModelFile(file.model, dir / (file.name + ".glb"), error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %s.glb, %d triangles\n", program, file.name.c_str(), Triangles(file.model));
    }
    return failures == 0 ? 0 : 1;
}
