// Writes the demo's terrain layer textures as RGB PNG files:
//   generate_textures [output-directory]       (default: assets/textures)
//   generate_textures --check [directory]      exit 1 unless the files there hold exactly the
//                                              texels this program makes
// Each file is written beside its final name and renamed into place, so an interrupted run
// never leaves a half-written image. The output is the same on every run and machine.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <stb_image.h>
#include <stb_image_write.h>

#include "layer_textures.hpp"

namespace {

int Usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nusage: %s [--check] [directory]\n", program, problem.c_str(), program);
    return 2;
}

std::string Write(const std::filesystem::path& dir, const media::LayerTexture& t) {
    const std::filesystem::path target = dir / (t.name + ".png");
    const std::filesystem::path partial = dir / (t.name + ".png.partial");
    const int n = media::kLayerTextureSize;
    if (!stbi_write_png(partial.string().c_str(), n, n, 3, t.rgb.data(), n * 3)) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return partial.string() + ": cannot write the image";
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) return target.string() + ": cannot move the new file into place (" + ec.message() + ")";
    return {};
}

std::string Check(const std::filesystem::path& dir, const media::LayerTexture& t) {
    const std::filesystem::path path = dir / (t.name + ".png");
    int w = 0, h = 0, channels = 0;
    stbi_uc* px = stbi_load(path.string().c_str(), &w, &h, &channels, 3);
    if (!px) return path.string() + ": missing or not a PNG (run generate_textures to make it)";
    std::string problem;
    const int n = media::kLayerTextureSize;
    if (w != n || h != n) problem = path.string() + ": " + std::to_string(w) + "x" + std::to_string(h) + " instead of " +
                                    std::to_string(n) + "x" + std::to_string(n);
    else if (!std::equal(t.rgb.begin(), t.rgb.end(), px)) problem = path.string() + ": texels differ from the recipe (regenerate)";
    stbi_image_free(px);
    return problem;
}

}  // namespace

int main(int argc, char** argv) {
    bool check = false;
    std::filesystem::path dir = "assets/textures";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") check = true;
        else if (!arg.empty() && arg[0] == '-') return Usage(argv[0], "unknown option " + arg);
        else dir = arg;
    }
    if (!check) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) return Usage(argv[0], dir.string() + ": cannot make the directory (" + ec.message() + ")");
    }
    int failures = 0;
    for (const media::LayerTexture& t : media::MakeLayerTextures()) {
        const std::string problem = check ? Check(dir, t) : Write(dir, t);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
