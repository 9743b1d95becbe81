/*
 * Turns a path as written into a file under one of several roots. The text is judged first, so
 * absolute paths and climbing ones fail before the disk is touched. Then the roots are tried in
 * order, and the first that holds the path decides, even if it refuses.
 */
#include "engine/scene/asset_path.hpp"

#include <system_error>

namespace engine {

namespace {

bool Inside(const std::filesystem::path& file, const std::filesystem::path& root) {
    std::error_code ec;
    // Both paths are made canonical so that links are followed before the comparison; a path that
    // cannot be resolved counts as outside.
    const std::filesystem::path f = std::filesystem::canonical(file, ec);
    if (ec) return false;
    const std::filesystem::path r = std::filesystem::canonical(root, ec);
    if (ec) return false;
    const std::filesystem::path rel = f.lexically_relative(r);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

bool ResolveAssetPath(std::span<const std::filesystem::path> roots, const std::string& path, std::filesystem::path& out,
                      std::string& problem) {
    const std::filesystem::path p(path);
    if (path.empty()) {
        problem = "an asset path must not be empty";
        return false;
    }
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        problem = path + ": asset paths are relative to the asset folder; absolute paths are refused";
        return false;
    }
    // Inner steps fold away: a/../b becomes b and passes, while a/../../b becomes ../b and is
    // refused.
    const std::filesystem::path normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        problem = path + ": the asset path climbs out of the asset folder";
        return false;
    }
    for (const std::filesystem::path& root : roots) {
        // An empty root would make the candidate relative to the working directory.
        if (root.empty()) continue;
        const std::filesystem::path candidate = root / normal;
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) continue;
        if (!Inside(candidate, root)) {
            problem = path + ": the asset path leads out of the asset folder";
            return false;
        }
        if (!std::filesystem::is_regular_file(candidate, ec)) {
            problem = path + ": the asset path does not name a regular file";
            return false;
        }
        out = candidate;
        return true;
    }
    out = roots.empty() ? normal : roots.front() / normal;
    return true;
}

}  // namespace engine
