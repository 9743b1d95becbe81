#pragma once
// `rivlo copy`: load a scene, compose its terrain headless and capture an area of it (heights,
// layers, holes, trees, details, or the parts asked for) into a copy-stamp asset that a CopyPasteStamp of any scene can paste. The
// asset is written to a temporary name and renamed into place, so a failed run leaves no file.
#include <filesystem>
#include <string>

#include "terrain/copy/copy_capture.hpp"

namespace CLI {
class App;
}

namespace rivlo::app {

struct CopyOptions {
    std::filesystem::path scene;
    std::filesystem::path assets;
    std::filesystem::path out;
    std::string region;  // "X,Z,W,H" in metres
    std::string parts = "heights,texturing,holes,trees,details";
    int threads = 0;
};

// Adds the `copy` subcommand, its options filling `options`.
CLI::App* AddCopyCommand(CLI::App& app, CopyOptions& options);
// Returns the process exit code; errors are printed to standard error.
int RunCopy(const CopyOptions& options);

// "X,Z,W,H": four finite numbers; false with `error` naming the problem.
bool ParseCopyRegion(const std::string& text, CopyRegion& region, std::string& error);
// A comma-separated list of heights, texturing, holes, trees, details (the copy flags of a
// copy-paste stamp); false with `error` naming a word that is none of them.
bool ParseCopyParts(const std::string& text, CopyParts& parts, std::string& error);

}  // namespace rivlo::app
