#pragma once
// Where an asset path written in a file points. Files come from anywhere, so a path may only
// name a regular file inside one of the asset roots: absolute paths, paths that climb out with
// "..", links that lead out, and devices, pipes or folders are refused. The reason names the
// path as written and nothing of what lies there.
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// True with `out` set to the file under the first root that has it (or, when none has it,
// to where it would be under the first root, for the caller's "cannot open" message). False
// with `problem` set when the path is refused.
bool ResolveAssetPath(std::span<const std::filesystem::path> roots, const std::string& path, std::filesystem::path& out,
                      std::string& problem);

}  // namespace engine
