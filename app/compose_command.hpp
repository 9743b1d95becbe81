#pragma once
// `rivlo compose`: load a scene, compose its terrain headless and write, per tile, the height
// map as a 16-bit PNG, the normal map, each alpha texture and the hole map as PNGs, plus
// summary.json (tiles, layers, the composer's events, pass timings, pooled textures left out)
// and, when asked, the GPU command trace. Everything is written into a staging folder first and
// moved into place at the end, so a failed run leaves no partial output.
#include <filesystem>

namespace rivlo::app {

struct ComposeOptions {
    std::filesystem::path scene;
    std::filesystem::path assets;
    std::filesystem::path out;
    bool trace = false;
    int threads = 0;
};

// Returns the process exit code; errors are printed to standard error.
int RunCompose(const ComposeOptions& options);

}  // namespace rivlo::app
