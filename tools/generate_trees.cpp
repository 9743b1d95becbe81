// Writes the demo's generated trees as a binary glTF file:
//   generate_trees [output-directory]          (default: assets/models; writes trees.glb)
//   generate_trees --check [directory]         exit 1 unless trees.glb there is what this
//                                              program makes
// The file is written beside its final name and renamed into place; the output is the same on
// every run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_trees.hpp"
#include "engine/render/model_file.hpp"
#include "engine/render/model_writer.hpp"
#include "generator_options.hpp"

namespace {

std::string CheckTrees(const std::filesystem::path& dir, const art::ModelFile& file) {
    const std::filesystem::path path = dir / (file.name + ".glb");
    std::string error;
    if (!engine::ReadModelFile(path, error)) return error + " (run generate_trees to make it)";
    const auto made = engine::EncodeModelGlb(file.model, error);
    if (made.empty()) return file.name + ": " + error;
    std::vector<std::uint8_t> bytes(made.size());
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    const bool read = f && std::filesystem::file_size(path) == made.size() && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) std::fclose(f);
    if (read && bytes == made) return {};
    return path.string() + ": the file's bytes differ from the generator's (run generate_trees)";
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "generate_trees";
    int exitCode = 0;
    const auto options = media::ParseGeneratorOptions(argc, argv, "assets/models", exitCode);
    if (!options) return exitCode;
    const std::vector<art::ModelFile> files{{"trees", art::Trees()}};
    if (options->check) return media::CheckAll(program, options->dir, files, CheckTrees);
    std::string error;
    if (!engine::WriteModelFile(files[0].model, options->dir / "trees.glb", error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    std::printf("%s: trees.glb\n", program);
    return 0;
}
