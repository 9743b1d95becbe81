/*
 * Turns inline metres, seeded value noise or a 16-bit file into a square grid of height codes, row
 * by row from z = 0. The three HeightCodesFrom functions are independent entries that share no
 * state. Each checks its input first and reports a problem as a HeightCodes with an error text and
 * no codes, so a caller tests the result before using the grid. Values and noise pass through
 * HeightCodeOfFraction and file samples through HeightCodeOfFileSample, and both put the top of
 * the height range at code 32768.
 */
#include "engine/terrain/terrain_height_source.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include <stb/stb_image.h>

namespace engine {

void TerrainNoise::Reflect(Reflector<TerrainNoise>& r) {
    // HeightCodesFromNoise spells these field names in its messages, as in heights/noise/octaves,
    // so a rename has to touch both places.
    r.Field("seed", &TerrainNoise::seed)
        .Field("wavelength", &TerrainNoise::wavelength)
        .Field("octaves", &TerrainNoise::octaves)
        .Field("persistence", &TerrainNoise::persistence)
        .Field("lacunarity", &TerrainNoise::lacunarity)
        .Field("base", &TerrainNoise::base)
        .Field("amplitude", &TerrainNoise::amplitude);
}

void TerrainHeightSource::Reflect(Reflector<TerrainHeightSource>& r) {
    r.Field("values", &TerrainHeightSource::values)
        .Field("noise", &TerrainHeightSource::noise)
        .Field("file", &TerrainHeightSource::file);
}

// A fraction of 1 gives 0.5 · 65535 + 0.5 = 32768, and a fraction of 2 or more saturates at 65535.
// Negative, infinite and NaN input all give 0, so the cast never sees a value outside 16 bits.
std::uint16_t HeightCodeOfFraction(float fraction) {
    // Texel value = fraction / 2; the UNorm16 store rounds exactly.
    double v = std::isfinite(fraction) ? std::clamp(static_cast<double>(fraction) * 0.5, 0.0, 1.0) : 0.0;
    return static_cast<std::uint16_t>(v * 65535.0 + 0.5);
}

// Sample 0 stays 0, sample 1 becomes 1 and sample 2 also becomes 1.
std::uint16_t HeightCodeOfFileSample(std::uint16_t sample) {
    // 65535 → 32768 (the top of the range), rounding half up like every UNorm store.
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(sample) + 1) / 2);
}

namespace {

std::string GridText(int resolution) {
    return std::to_string(resolution) + " x " + std::to_string(resolution);
}

// A well-mixed 32-bit hash of a lattice point; integer-only, so every machine agrees.
std::uint32_t LatticeHash(std::int32_t x, std::int32_t z, std::int32_t seed) {
    // The casts to unsigned make negative coordinates and seeds wrap in a defined way. Each input
    // has its own odd multiplier, so swapping x and z gives a different hash.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(z) * 0xd8163841u ^
                      static_cast<std::uint32_t>(seed) * 0xcb1ab31fu;
    // The shifts carry high bits down and the multiplications carry low bits up. Changing any
    // constant here changes the terrain of every existing seed.
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits of the hash and divides by 2^24, which a double holds exactly. The result
// runs from 0 to 16777215 / 16777216, so it never reaches 1.
double LatticeValue(std::int32_t x, std::int32_t z, std::int32_t seed) {
    return static_cast<double>(LatticeHash(x, z, seed) >> 8) * (1.0 / 16777216.0);
}

// Where one sample falls on one octave's lattice along one axis: the cell and the smoothed
// position inside it. A grid's samples share their x along each column and their z along each
// row, so this is worked out once per column and once per row, not per sample.
struct AxisPlace {
    std::int32_t cell = 0;
    double t = 0;
};

// Rounds down rather than towards zero, so cells stay evenly spaced across the origin: -0.25 lies
// in cell -1 at position 0.75. The curve 3t² − 2t³ then turns 0.75 into 0.84375. Its slope is zero
// at both ends, which hides creases where cells meet.
AxisPlace PlaceOnLattice(double v) {
    const double f = std::floor(v);
    double t = v - f;
    t = t * t * (3 - 2 * t);
    return {static_cast<std::int32_t>(f), t};
}

// The lattice values at the corners of one cell, kept while the samples of a row stay in it:
// a height map samples each cell many times over, and the hashes cost more than the blend.
struct LatticeCell {
    // Starts false so that the zeroed corners are not taken for the real values of cell (0, 0).
    bool known = false;
    std::int32_t ix = 0, iz = 0;
    double a = 0, b = 0, c = 0, d = 0;  // at (ix, iz), (ix + 1, iz), (ix, iz + 1), (ix + 1, iz + 1)

    // The seed is not remembered, so one LatticeCell must serve a single seed for its whole life.
    // Otherwise the early return would hand back corners that belong to another seed.
    void MoveTo(std::int32_t x, std::int32_t z, std::int32_t seed) {
        if (known && z == iz && x == ix) return;
        // Only a step of exactly one cell in +x reuses corners, which halves the hashing. A jump
        // over several cells, a return to the start of a row or a new z cell loads all four.
        if (known && z == iz && x == ix + 1) {
            a = b;  // one cell on along the row: its left corners are the old right ones
            c = d;
        } else {
            a = LatticeValue(x, z, seed);
            c = LatticeValue(x, z + 1, seed);
        }
        b = LatticeValue(x + 1, z, seed);
        d = LatticeValue(x + 1, z + 1, seed);
        known = true;
        ix = x;
        iz = z;
    }
};

// Smoothly interpolated lattice values, 0 … 1, with a lattice spacing of 1.
double ValueNoise(AxisPlace x, AxisPlace z, std::int32_t seed, LatticeCell& cell) {
    cell.MoveTo(x.cell, z.cell, seed);
    // Blends along x on the two z edges of the cell first, then between those two results along z.
    const double bottom = cell.a + (cell.b - cell.a) * x.t, top = cell.c + (cell.d - cell.c) * x.t;
    return bottom + (top - bottom) * z.t;
}

// Larger PNGs are refused before they are read: a height PNG of the sizes tiles use is far
// smaller, whatever else it carries.
constexpr std::uintmax_t kMaxPngBytes = 256u << 20;

// The checks run from cheap to costly: size on disk, then the PNG header, then the full decode. A
// file of the wrong shape is therefore refused before its pixels are unpacked.
HeightCodes ReadPng(const std::filesystem::path& file, int resolution) {
    HeightCodes out;
    const std::string name = file.string();
    std::error_code ec;
    const std::uintmax_t bytesOnDisk = std::filesystem::file_size(file, ec);
    if (ec) return {{}, name + ": cannot open the height file (" + ec.message() + ")"};
    if (bytesOnDisk > kMaxPngBytes) return {{}, name + ": the height PNG is larger than 256 MB"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {{}, name + ": cannot open the height file"};
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The decoder takes its length as an int. The count is tested again here because the file may
    // have grown since its size was read.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return {{}, name + ": the height file is too large"};
    const auto* data = bytes.data();
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &channels))
        return {{}, name + ": not a readable PNG (" + std::string(stbi_failure_reason()) + ")"};
    // The 16-bit loader would also accept 8-bit images and widen them, giving only 256 height
    // steps, so the depth is tested separately.
    if (!stbi_is_16_bit_from_memory(data, length))
        return {{}, name + ": the height PNG must have 16 bits per sample, it has 8"};
    if (channels != 1) return {{}, name + ": the height PNG must be greyscale, it has " + std::to_string(channels) + " channels"};
    if (w != resolution || h != resolution)
        return {{}, name + ": the height PNG is " + std::to_string(w) + " x " + std::to_string(h) + ", the tile needs " +
                        GridText(resolution)};
    // The decoder allocates this buffer, and stbi_image_free must release it on every path after a
    // successful load.
    stbi_us* pixels = stbi_load_16_from_memory(data, length, &w, &h, &channels, 1);
    if (!pixels) return {{}, name + ": the height PNG cannot be decoded (" + std::string(stbi_failure_reason()) + ")"};
    const std::size_t n = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
    out.codes.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.codes[i] = HeightCodeOfFileSample(pixels[i]);
    stbi_image_free(pixels);
    return out;
}

// Raw samples carry no header, so the byte count is the only check on the resolution: a 33 x 33
// map needs exactly 2178 bytes.
HeightCodes ReadRaw(const std::filesystem::path& file, int resolution) {
    HeightCodes out;
    const std::string name = file.string();
    std::error_code ec;
    const std::uintmax_t bytesOnDisk = std::filesystem::file_size(file, ec);
    if (ec) return {{}, name + ": cannot open the height file (" + ec.message() + ")"};
    const std::size_t n = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
    if (bytesOnDisk != 2 * n)
        return {{}, name + ": the raw height file holds " + std::to_string(bytesOnDisk) + " bytes, a " +
                        GridText(resolution) + " height map needs " + std::to_string(2 * n) +
                        " (16-bit little-endian samples)"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {{}, name + ": cannot open the height file"};
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a file that changed or failed part way through after its size was read; the loop
    // below relies on 2n bytes being there.
    if (bytes.size() != 2 * n) return {{}, name + ": the raw height file could not be read whole"};
    out.codes.resize(n);
    // The low byte comes first whatever the machine's byte order: bytes 0x34 0x12 make sample
    // 4660, stored as code 2330.
    for (std::size_t i = 0; i < n; ++i)
        out.codes[i] = HeightCodeOfFileSample(static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return out;
}

}  // namespace

// The first bad value ends the conversion, and its index is named in the message. With a range of
// 100 m, 50 m becomes fraction 0.5 and code 16384.
HeightCodes HeightCodesFromValues(const std::vector<float>& metres, int resolution, float heightRange) {
    HeightCodes out;
    const std::size_t n = static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
    if (metres.size() != n)
        return {{}, "heights/values: " + std::to_string(metres.size()) + " values given, the height map needs " +
                        GridText(resolution) + " = " + std::to_string(n)};
    // Written as a negated comparison so that NaN is refused along with zero and negative ranges.
    if (!(heightRange > 0)) return {{}, "heights/values: the tile's height range (size y) must be above 0"};
    out.codes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        float v = metres[i];
        // Heights above the range are accepted up to twice its size, because that is where the
        // 16-bit codes end.
        if (!std::isfinite(v) || v < 0 || v > 2 * heightRange)
            return {{}, "heights/values/" + std::to_string(i) + ": " + std::to_string(v) +
                            " m is outside 0 … twice the height range (" + std::to_string(2 * heightRange) + " m)"};
        out.codes[i] = HeightCodeOfFraction(v / heightRange);
    }
    return out;
}

// Positions are world coordinates, not tile-local ones, so vertices on a shared border sample the
// same noise from either tile. The resolution has to be at least 2, since positions are divided by
// resolution − 1.
HeightCodes HeightCodesFromNoise(const TerrainNoise& noise, int resolution, double originX, double originZ, double sizeX,
                                 double sizeZ) {
    HeightCodes out;
    if (!(noise.wavelength > 0)) return {{}, "heights/noise/wavelength: must be above 0"};
    if (noise.octaves < 1 || noise.octaves > 16) return {{}, "heights/noise/octaves: must be 1 to 16"};
    if (!(noise.lacunarity >= 1)) return {{}, "heights/noise/lacunarity: must be 1 or more"};
    if (!(noise.persistence > 0) || noise.persistence > 1) return {{}, "heights/noise/persistence: must be above 0 and at most 1"};
    if (!std::isfinite(noise.base) || !std::isfinite(noise.amplitude)) return {{}, "heights/noise: base and amplitude must be numbers"};
    const int last = resolution - 1;
    out.codes.resize(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution));
    double total = 0;
    // The sum of the octave weights, used to bring the noise back to 0 … 1. Four octaves at
    // persistence 0.5 give 1 + 0.5 + 0.25 + 0.125 = 1.875.
    for (double o = 0, amp = 1; o < noise.octaves; ++o, amp *= noise.persistence) total += amp;
    const auto octaves = static_cast<std::size_t>(noise.octaves);
    const auto n = static_cast<std::size_t>(resolution);
    std::vector<double> amps(octaves), freqs(octaves);
    for (std::size_t o = 0; o < octaves; ++o) {
        // With wavelength 64 and lacunarity 2 the frequencies run 1/64, 1/32, 1/16, while the
        // weights shrink by the persistence.
        amps[o] = o ? amps[o - 1] * noise.persistence : 1;
        freqs[o] = o ? freqs[o - 1] * noise.lacunarity : 1.0 / noise.wavelength;
    }
    // Octave o of column i at columns[i * octaves + o]; of the current row at row[o].
    std::vector<AxisPlace> columns(n * octaves), row(octaves);
    for (int i = 0; i < resolution; ++i) {
        const double x = originX + sizeX * i / last;
        for (std::size_t o = 0; o < octaves; ++o) columns[static_cast<std::size_t>(i) * octaves + o] = PlaceOnLattice(x * freqs[o]);
    }
    // The size matches the upper limit on octaves checked above, so the two must change together.
    LatticeCell cells[16];  // one per octave
    for (int j = 0; j < resolution; ++j) {
        const double z = originZ + sizeZ * j / last;
        for (std::size_t o = 0; o < octaves; ++o) row[o] = PlaceOnLattice(z * freqs[o]);
        for (std::size_t i = 0; i < n; ++i) {
            const AxisPlace* column = &columns[i * octaves];
            double sum = 0;
            // Each octave shifts the seed by 1013, so the layers do not repeat one another's
            // lattice: seed 5 gives 5, 1018, 2031.
            for (std::size_t o = 0; o < octaves; ++o)
                sum += amps[o] * ValueNoise(column[o], row[o], noise.seed + static_cast<int>(o) * 1013, cells[o]);
            const double fraction = noise.base + noise.amplitude * (sum / total);
            out.codes[static_cast<std::size_t>(j) * n + i] = HeightCodeOfFraction(static_cast<float>(fraction));
        }
    }
    return out;
}

// The extension is compared in lower case, so .PNG counts as a PNG too. A name without an
// extension is read as raw samples.
HeightCodes HeightCodesFromFile(const std::filesystem::path& file, int resolution) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".png" ? ReadPng(file, resolution) : ReadRaw(file, resolution);
}

}  // namespace engine
