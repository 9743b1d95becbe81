/*
 * Composes a scene's terrain and writes each tile's maps, its trees and a JSON summary.
 * TerrainSession loads and composes; WriteMaps then turns the tiles' textures into PNGs inside a
 * staging folder, and Publish moves that folder or its files to the destination once everything
 * has been written. The Staging guard deletes the folder on every early return, so errors can
 * simply return. In watch mode the same session is kept and WriteMaps runs again in full after a
 * recomposed edit.
 */
#include "compose_command.hpp"

#include <png.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/geoloom.hpp"
#include "scene_watch.hpp"
#include "terrain_session.hpp"
#include "tree_csv.hpp"

namespace rivlo::app {

namespace fs = std::filesystem;

namespace {

// One PNG from rows of packed samples (8 or 16 bits, 1 or 4 channels). Image rows run from +z
// (top) down to −z, so the picture is the tile seen from above with +x right.
bool WritePng(const fs::path& file, int width, int height, int channels, int bits,
              const std::vector<std::uint8_t>& rowsBottomUp, std::string& error) {
    // Opened before libpng is set up; from here on there is one way out, which frees the libpng
    // structs and closes the file whether or not writing worked.
    std::FILE* fp = std::fopen(file.c_str(), "wb");
    if (!fp) {
        error = file.string() + ": cannot write";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero and takes
    // the else branch. It must therefore run before the first libpng call that can fail on this
    // struct, and no such call may be placed outside the block.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, fp);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits,
                     channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        if (bits == 16) png_set_swap(png);  // our samples are little-endian
        // Bytes per row, with no padding assumed between rows: 513 pixels of one 16-bit channel
        // give 513 * 1 * 2 = 1026. The caller's buffer must hold height times this many bytes.
        const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) * (bits / 8);
        // PNG stores the top row first while the buffer starts with the bottom one, so the rows
        // are handed over from the last to the first.
        for (int y = height - 1; y >= 0; --y)
            png_write_row(png, rowsBottomUp.data() + static_cast<std::size_t>(y) * stride);
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // fclose flushes what stdio still buffers, so a full disk may show up only here; its result
    // counts as much as libpng's.
    const bool closed = std::fclose(fp) == 0;
    if (!ok || !closed) error = file.string() + ": writing the PNG failed";
    return ok && closed;
}

bool WriteTexturePng(const fs::path& file, const engine::Texture& t, std::string& error) {
    using engine::TextureFormat;
    // The texture's bytes are copied as they are, and the format only picks the channel count and
    // bit depth. A new format needs a case here whose sample layout matches what WritePng expects;
    // any other is an error that names the texture.
    const auto bytes = t.Bytes();
    const std::vector<std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()) + bytes.size());
    switch (t.Format()) {
        case TextureFormat::R8: return WritePng(file, t.Width(), t.Height(), 1, 8, raw, error);
        case TextureFormat::R16: return WritePng(file, t.Width(), t.Height(), 1, 16, raw, error);
        case TextureFormat::RGBA8: return WritePng(file, t.Width(), t.Height(), 4, 8, raw, error);
        default: error = file.string() + ": no PNG layout for " + engine::Describe(t.Desc()); return false;
    }
}

// A file-name stem from an object path: letters, digits, '-' and '_' kept, the rest '_'.
std::string Stem(const std::string& path) {
    std::string s;
    // "Land/Tile (1)" becomes "Land_Tile__1_". Different paths can end up with the same stem, so
    // WriteMaps numbers the repeats. The cast matters because isalnum is undefined for negative
    // char values, which bytes of non-ASCII names can have.
    for (char c : path) s += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return s.empty() ? "tile" : s;
}

// Moves the staged files into `out` (made when missing); the staging folder goes away.
bool Publish(const fs::path& staging, const fs::path& out, std::string& error) {
    // With no destination yet, renaming the whole folder publishes every file in one step. The
    // parent has to exist for that, and a bare name such as "maps" has an empty parent, hence ".".
    // If the rename fails, control falls through to the file-by-file move.
    std::error_code ec;
    if (!fs::exists(out, ec)) {
        fs::create_directories(out.parent_path().empty() ? fs::path(".") : out.parent_path(), ec);
        fs::rename(staging, out, ec);
        if (!ec) return true;
    }
    if (fs::exists(out) && !fs::is_directory(out)) {
        error = out.string() + ": exists and is not a folder";
        return false;
    }
    // The destination folder already exists: each rename replaces a file of the same name, while
    // other files in the folder stay, such as the maps of a tile that is no longer in the scene.
    for (const auto& entry : fs::directory_iterator(staging)) {
        fs::rename(entry.path(), out / entry.path().filename(), ec);
        if (ec) {
            error = (out / entry.path().filename()).string() + ": " + ec.message();
            return false;
        }
    }
    fs::remove_all(staging, ec);
    return true;
}

// Deletes the staging folder when it goes out of scope, unless dir has been cleared. Errors are
// swallowed through the error_code, since a destructor must not throw.
struct Staging {
    fs::path dir;
    ~Staging() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

// Writes every tile's maps and summary.json into `o.out`, through a staging folder.
int WriteMaps(TerrainSession& session, const ComposeOptions& o) {
    engine::World& world = session.world();
    // Every tile of the composer: after a live edit its own list holds only the tiles it recomposed.
    std::vector<engine::TerrainTile*> tiles;
    Geoloom& composer = session.composer();
    if (composer.options.settings.terrainSearchMethod == TerrainSearchMethod::AllInScene)
        world.FindObjectsOfType<engine::TerrainTile>(tiles);
    else
        composer.sceneObject().GetComponentsInChildren<engine::TerrainTile>(tiles);
    fs::path out = o.out.lexically_normal();
    if (out.filename().empty()) out = out.parent_path();  // "maps/" names the folder "maps"
    Staging staging;
    // The staging folder sits beside the destination so that Publish can rename instead of copying
    // between file systems. The process id keeps simultaneous runs apart: "out/maps" in process
    // 4242 stages in "out/maps.partial-4242".
    staging.dir = out.parent_path() / (out.filename().string() + ".partial-" + std::to_string(getpid()));
    std::error_code ec;
    // Anything left under this name has to go first: create_directories returns false for a folder
    // that already exists, which the next check treats as a failure.
    fs::remove_all(staging.dir, ec);
    if (!fs::create_directories(staging.dir, ec)) {
        std::cerr << "rivlo compose: " << staging.dir.string() << ": cannot make the folder: " << ec.message() << '\n';
        return 1;
    }

    std::string error;
    nlohmann::json tileList = nlohmann::json::array();
    std::map<std::string, int> stems;
    for (engine::TerrainTile* tile : tiles) {
        engine::TerrainData& d = *tile->terrainData;
        std::string stem = Stem(tile->sceneObject().path());
        // The counter is read before it is raised, so three tiles with the stem "Tile" become
        // "Tile", "Tile_1" and "Tile_2" and don't overwrite each other's files.
        if (int n = stems[stem]++; n > 0) stem += "_" + std::to_string(n);
        nlohmann::json files;
        // Lists a file in the summary only after it has been written; on failure the reason is
        // left in the shared error string, printed once below.
        auto write = [&](const std::string& key, const std::string& name, const engine::Texture& t) {
            if (!WriteTexturePng(staging.dir / name, t, error)) return false;
            files[key] = name;
            return true;
        };
        bool ok = write("height", stem + ".height.png", d.heightmapTexture()) &&
                  write("holes", stem + ".holes.png", d.holesTexture());
        // A tile without a normal map is no error: the "normal" key is just left out of its files.
        if (const engine::Texture* normal = session.NormalMap(*tile); ok && normal)
            ok = write("normal", stem + ".normal.png", *normal);
        nlohmann::json alpha = nlohmann::json::array();
        for (int i = 0; ok && i < d.alphamapTextureCount(); ++i) {
            const std::string name = stem + ".alpha" + std::to_string(i) + ".png";
            ok = WriteTexturePng(staging.dir / name, d.alphamapTexture(i), error);
            alpha.push_back(name);
        }
        if (ok) {
            files["trees"] = stem + ".trees.csv";
            ok = WriteTreeCsv(staging.dir / (stem + ".trees.csv"), *tile, error);
        }
        if (!ok) {
            std::cerr << "rivlo compose: " << error << '\n';
            return 1;
        }
        files["alpha"] = alpha;
        nlohmann::json layers = nlohmann::json::array();
        // A missing layer is kept as an empty name, so that a position in this list still matches
        // the layer's index in the terrain data.
        for (const auto& layer : d.terrainLayers()) layers.push_back(layer ? layer->name : std::string());
        const engine::Vector3 p = tile->GetPosition();
        tileList.push_back({{"path", tile->sceneObject().path()},
                            {"position", {p.x, p.y, p.z}},
                            {"size", {d.size.x, d.size.y, d.size.z}},
                            {"heightmapResolution", d.heightmapTexture().Width()},
                            {"alphamapResolution", d.alphamapResolution},
                            {"holesResolution", d.holesResolution()},
                            {"layers", layers},
                            {"trees", d.treeInstanceCount()},
                            {"files", files}});
    }

    nlohmann::json summary = {
        {"scene", o.scene.string()},
        {"frames", session.frames()},
        {"tiles", tileList},
        {"events", session.events()},
        {"passes", session.Timings()},
        {"outstandingRenderTextures", session.OutstandingRenderTextures()},
        {"heightEncoding", "16-bit stored height: 65535 = twice the tile's height range; rows from +z down"},
    };
    if (o.trace) {
        std::ofstream trace(staging.dir / "trace.txt");
        trace << world.gpu().Trace().ToString();
        summary["trace"] = "trace.txt";
        if (!trace) {
            std::cerr << "rivlo compose: " << (staging.dir / "trace.txt").string() << ": cannot write\n";
            return 1;
        }
    }
    {
        // The block closes the stream, and so flushes it, before Publish moves the folder.
        std::ofstream file(staging.dir / "summary.json");
        file << summary.dump(2) << '\n';
        if (!file) {
            std::cerr << "rivlo compose: " << (staging.dir / "summary.json").string() << ": cannot write\n";
            return 1;
        }
    }
    if (!Publish(staging.dir, out, error)) {
        std::cerr << "rivlo compose: " << error << '\n';
        return 1;
    }
    // Publish has already moved or removed the folder, so the guard has nothing left to delete.
    staging.dir.clear();
    std::cout << "composed " << tiles.size() << " tiles into " << out.string() << '\n';
    return 0;
}

}  // namespace

// Watching starts only after a first successful write. The callback ignores the set of changed
// tiles and writes all of them again, so summary.json describes the whole scene each time; its
// result tells WatchScene whether the write worked.
int RunCompose(const ComposeOptions& o) {
    TerrainSession session(o.assets, o.threads, o.trace);
    std::string error;
    if (!session.Load(o.scene, error) || !session.ComposeAll(error)) {
        std::cerr << "rivlo compose: " << error << '\n';
        return 1;
    }
    const int written = WriteMaps(session, o);
    if (written != 0 || !o.watch) return written;
    return WatchScene(session, o.scene, o.watchPolls, [&](const std::set<const engine::TerrainTile*>&) {
        return WriteMaps(session, o) == 0;
    });
}

}  // namespace rivlo::app
