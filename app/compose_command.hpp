#pragma once
// `rivlo compose`: load a scene, compose its terrain headless and write, per tile, the height
// map as a 16-bit PNG, the normal map, each alpha texture and the hole map as PNGs, plus
// summary.json (tiles, layers, the composer's events, pass timings, pooled textures left out)
// and, when asked, the GPU command trace. Everything is written into a staging folder first and
// moved into place at the end, so a failed run leaves no partial output. With `watch` it stays,
// and writes the maps again each time an edit of the scene file has been recomposed.
#include <filesystem>

namespace rivlo::app {

struct ComposeOptions {
    std::filesystem::path scene;
    std::filesystem::path assets;
    std::filesystem::path out;
    bool trace = false;
    int threads = 0;
    // Keep composing: write the maps again whenever the scene file changes on disk.
    bool watch = false;
    int watchPolls = 0;  // > 0: stop after that many polls of the file (tests)
};

// Returns the process exit code; errors are printed to standard error.
int RunCompose(const ComposeOptions& options);

}  // namespace rivlo::app
