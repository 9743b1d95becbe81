// Writes the props the object stamps scatter as a binary glTF file:
//   generate_scatter [output-directory]          (default: assets/models; writes scatter.glb)
//   generate_scatter --check [directory]         exit 1 unless scatter.glb there is what this
//                                                program makes
// The output is the same on every run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_scatter.hpp"
#include "engine/render/model_file.hpp"
#include "engine/render/model_writer.hpp"
#include "generator_options.hpp"

namespace {

std::string CheckScatter(const std::filesystem::path& dir, const art::ModelFile& file) {
    const std::filesystem::path path = dir / (file.name + ".glb");
    std::string error;
    const auto made = engine::EncodeModelGlb(file.model, error);
    if (made.empty()) return file.name + ": " + error;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != made.size() || ec)
        return path.string() + ": missing or of another size than the generator's (run generate_scatter)";
    std::vector<std::uint8_t> bytes(made.size());
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    const bool read = f && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) std::fclose(f);
    return read && bytes == made ? std::string() : path.string() + ": the file's bytes differ from the generator's (run generate_scatter)";
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "generate_scatter";
    int exitCode = 0;
    const auto options = media::ParseGeneratorOptions(argc, argv, "assets/models", exitCode);
    if (!options) return exitCode;
    const std::vector<art::ModelFile> files{{"scatter", art::ScatterProps()}};
    if (options->check) return media::CheckAll(program, options->dir, files, CheckScatter);
    std::string error;
    if (!engine::WriteModelFile(files[0].model, options->dir / "scatter.glb", error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    std::printf("%s: scatter.glb\n", program);
    return 0;
}
