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
#include <vector>

#include "demo_models.hpp"
#include "generator_options.hpp"
#include "engine/render/model_file.hpp"
#include "engine/render/model_writer.hpp"

namespace {

// Triangles of every node's mesh at a detail level (0: the meshes themselves).
int Triangles(const engine::Model& model, std::size_t level = 0) {
    int n = 0;
    for (const engine::ModelNode& node : model.nodes) {
        if (!node.mesh) continue;
        const auto& finer = node.mesh->detailLevels;
        const engine::Mesh& m = level > 0 && level <= finer.size() ? *finer[level - 1] : *node.mesh;
        n += static_cast<int>(m.triangles().size()) / 3;
    }
    return n;
}

// The meshes of a node, its own first and then its detail levels.
std::vector<const engine::Mesh*> Levels(const engine::ModelNode& node) {
    std::vector<const engine::Mesh*> out{node.mesh.get()};
    for (const auto& m : node.mesh->detailLevels) out.push_back(m.get());
    return out;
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
        const auto la = Levels(a), lb = Levels(b);
        if (la.size() != lb.size()) return stale("the detail levels of node " + b.name);
        for (std::size_t k = 0; k < la.size(); ++k) {
            const engine::Mesh &ma = *la[k], &mb = *lb[k];
            if (ma.vertexCount() != mb.vertexCount() || ma.triangles().size() != mb.triangles().size())
                return stale("the mesh of node " + b.name);
            for (int v = 0; v < ma.vertexCount(); ++v)
                if (engine::Distance(ma.vertices()[static_cast<std::size_t>(v)], mb.vertices()[static_cast<std::size_t>(v)]) > 1e-5f)
                    return stale("vertex " + std::to_string(v) + " of node " + b.name);
        }
    }
    return stale("the file's bytes");
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "generate_models";
    int exitCode = 0;
    const auto options = media::ParseGeneratorOptions(argc, argv, "assets/models", exitCode);
    if (!options) return exitCode;
    const std::filesystem::path& dir = options->dir;
    if (options->check) return media::CheckAll(program, dir, art::AllModels(), CheckModel);
    int failures = 0;
    for (const art::ModelFile& file : art::AllModels()) {
        std::string error;
        if (!engine::WriteModelFile(file.model, dir / (file.name + ".glb"), error)) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %s.glb, %d triangles; %d and %d at the finer detail levels\n", program, file.name.c_str(),
                    Triangles(file.model), Triangles(file.model, 1), Triangles(file.model, 2));
    }
    return failures == 0 ? 0 : 1;
}
