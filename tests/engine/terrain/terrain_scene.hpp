/*
 * Gives terrain tests a world with a GPU device beside it, and two ways to get tiles into that
 * world. Load reads scene text and brings its objects to life, after which Tile looks them up by
 * path, while MakeTile builds a tile directly. Rendered runs a per-texel function into a pooled
 * texture for tests that copy rendered heights into a tile. MakePng and MakeRaw encode samples in
 * memory, and WriteBytes puts the bytes under the asset root, which must happen before loading a
 * scene that names the file.
 */
#pragma once
// Small terrain scenes for the tile tests: a world, a GPU device, tiles made from scene text
// or in code, render textures filled by a test pass, and 16-bit files written by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "support/test_world.hpp"

namespace engine::terrain_test {

constexpr float kDt = 0.02f;

struct TerrainScene {
    World world{testing::IsolatedWorldSettings()};
    GpuDevice gpu{2};

    // Empty when the scene went live, else the reader's message.
    std::string Load(const std::string& json) {
        SceneFileContent content;
        std::string error;
        if (!ReadSceneText(world, json, "terrain-test.json", content, error)) return error;
        // All roots are attached before the first one wakes, so an object that wakes early can
        // already find the others in the world.
        for (SceneObject* o : content.roots) world.AttachRoot(*o);
        for (SceneObject* o : content.roots) world.Awaken(*o);
        return {};
    }

    // The path must lead to an object with a TerrainTile. The checks are EXPECT because ASSERT
    // macros work only in functions that return void.
    TerrainTile& Tile(const std::string& path) {
        SceneObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        TerrainTile* t = o ? o->GetComponent<TerrainTile>() : nullptr;
        EXPECT_NE(t, nullptr) << path;
        return *t;
    }

    // A tile made in code: corner, size, height-map resolution.
    TerrainTile& MakeTile(const std::string& name, Vector3 corner, Vector3 size, int resolution) {
        auto data = std::make_shared<TerrainData>();
        data->size = size;
        data->heightmapResolution = resolution;
        SceneObject& o = world.CreateObject(name);
        // The corner is set before the component is added, so the tile starts out at its final
        // grid position.
        o.transform().SetPosition(corner);
        return o.AddComponent<TerrainTile>(data);
    }

    // A pooled render texture filled by a pass that computes each texel from its uv.
    RenderTexture* Rendered(TextureDesc desc, std::function<Vector4(Vector2 uv, int x, int y)> f) {
        // The counter gives each call its own shader name, so a new pass never registers under the
        // name of an earlier one.
        const std::string shader = "Hidden/Test/TerrainFill" + std::to_string(shaders_++);
        gpu.Shaders().Register(shader, {{"Fill", TexelPass([f](const PassContext&, Vector2 uv, int x, int y) {
                                              return f(uv, x, y);
                                          })}});
        auto material = gpu.CreateMaterial(shader);
        // The texture comes from the device's pool, and the caller hands it back with
        // gpu.ReleaseTemporary.
        RenderTexture* rt = gpu.GetTemporary(desc, "terrain-test");
        EXPECT_TRUE(gpu.Draw(*rt, *material)) << gpu.LastError();
        return rt;
    }

    std::filesystem::path AssetRoot() const { return world.config().assetRoot; }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }

private:
    int shaders_ = 0;
};

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // Creates missing folders first, since a stream does not, and a name such as heights/hill.png
    // needs one.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A PNG of `w` × `h` samples with `channels` channels of `bits` bits (8 or 16), stored
// uncompressed, so the test needs no image library.
inline std::vector<std::uint8_t> MakePng(int w, int h, int channels, int bits, const std::vector<std::uint16_t>& samples) {
    // Bitwise CRC-32 in its reflected form. The result is not yet inverted; `chunk` does that last
    // step.
    auto crc = [](const std::uint8_t* p, std::size_t n, std::uint32_t c = 0xFFFFFFFFu) {
        for (std::size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c;
    };
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto be32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
    };
    // The length counts only the data, but the checksum covers the four type letters as well.
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        be32(png, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        be32(png, crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
    };
    std::vector<std::uint8_t> ihdr;
    be32(ihdr, static_cast<std::uint32_t>(w));
    be32(ihdr, static_cast<std::uint32_t>(h));
    // PNG colour types: 0 is grey, 4 grey with alpha, 2 RGB and 6 RGBA.
    const std::uint8_t colourType = channels == 1 ? 0 : (channels == 2 ? 4 : (channels == 3 ? 2 : 6));
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(bits), colourType, 0, 0, 0});
    chunk("IHDR", ihdr);
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        for (int i = 0; i < w * channels; ++i) {
            std::uint16_t s = samples[static_cast<std::size_t>(y * w * channels + i)];
            // PNG stores 16-bit samples high byte first. With 8 bits only the low byte is kept, so
            // 1000 (0x03E8) becomes 0xE8.
            if (bits == 16) raw.push_back(static_cast<std::uint8_t>(s >> 8));
            raw.push_back(static_cast<std::uint8_t>(s));
        }
    }
    // zlib stream of stored blocks.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    // A stored block has a 16-bit length, so longer data is split every 65535 bytes. The `at == 0`
    // test lets empty data still produce its one final block.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length is followed by its bitwise complement, both low byte first, as the deflate
        // format requires.
        z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                           static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last) break;
    }
    // Adler-32 over the uncompressed rows, written high byte first at the end of the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// No header, two bytes per sample, low byte first: 809 (0x0329) is written as 0x29, 0x03.
inline std::vector<std::uint8_t> MakeRaw(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t s : samples) out.insert(out.end(), {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s >> 8)});
    return out;
}

}  // namespace engine::terrain_test
