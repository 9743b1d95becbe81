/*
 * Keeps the maps and scatter data of one terrain tile consistent with its settings. Preparation
 * corrects the settings, allocates the maps at the corrected sizes and only then fills the
 * heights, since allocation wipes them. Heights and holes exist twice, as a texture and as an
 * array for CPU reads; edits and immediate copies update both, while delayed copies set a pending
 * flag until a sync call. CPU updates bump a version and then call the listeners. The public
 * settings can be edited directly, so map access goes by the sizes the maps were made with.
 */
#include "engine/terrain/terrain_data.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/asset_path.hpp"

namespace engine {

namespace {

// Row-major position of (x, z) in a map width columns wide: (2, 3) in a 33-wide map is 3 * 33 + 2
// = 101. Callers check or clamp the coordinates first, as a negative one would wrap to a huge
// index.
std::size_t Index(int x, int z, int width) {
    return static_cast<std::size_t>(z) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

std::string RegionText(RectInt r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}
}  // namespace

float ClampUnit(float t) { return t > 0 ? (t < 1 ? t : 1) : 0; }  // NaN gives 0

int ValidHeightmapResolution(int resolution) {
    int best = TerrainData::kMinHeightmapResolution;
    // Widening to long long keeps the subtraction from overflowing for extreme int input.
    auto distance = [resolution](int r) { return std::abs(static_cast<long long>(r) - resolution); };
    // Walks 3, 5, 9, 17 and so on up to 4097. The strict comparison gives a tie to the smaller
    // size: 4 becomes 3, while 100 becomes 129 (29 away) and not 65 (35 away).
    for (int r = TerrainData::kMinHeightmapResolution; r <= TerrainData::kMaxHeightmapResolution; r = (r - 1) * 2 + 1)
        if (distance(r) < distance(best)) best = r;
    return best;
}

// The textures must exist from the start, because heightRes() and holesResolution() read their
// widths without a null check.
TerrainData::TerrainData() {
    AllocateHeightMaps();
    AllocateAlphamaps();
    AllocateDetails();
}

// Only the settings are reflected. The maps, pending flags and versions are runtime state built
// from them.
void TerrainData::Reflect(Reflector<TerrainData>& r) {
    r.Field("size", &TerrainData::size)
        .Field("heightmapResolution", &TerrainData::heightmapResolution)
        .Field("alphamapResolution", &TerrainData::alphamapResolution)
        .Field("detailResolution", &TerrainData::detailResolution)
        .Field("detailScatterMode", &TerrainData::detailScatterMode)
        .Field("heights", &TerrainData::heights)
        .Field("layers", &TerrainData::layers)
        .Field("treePrototypes", &TerrainData::treePrototypes)
        .Field("treeInstances", &TerrainData::treeInstances)
        .Field("detailPrototypes", &TerrainData::detailPrototypes);
}

void TerrainData::Prepare(Log& log, const std::string& label, const std::filesystem::path& assetRoot, Vector3 origin) {
    if (prepared_) return;
    // Set before any work, so the early returns below, which leave the tile flat, still count as
    // prepared and are not retried.
    prepared_ = true;
    // "member: problem", placed at the JSON location of the member when a file described the
    // data, else after the tile's label.
    auto error = [&](const std::string& memberAndProblem) {
        log.Error(sourceLocation_.empty() ? label + ": " + memberAndProblem
                                          : sourceLocation_ + "/" + memberAndProblem + " (" + label + ")");
    };

    // Written as !(x > 0) so that NaN fails too; the sum turns infinite or NaN when an axis is
    // infinite.
    if (!(size.x > 0) || !(size.y > 0) || !(size.z > 0) || !std::isfinite(size.x + size.y + size.z)) {
        error("size: must be above 0 on every axis, is (" + std::to_string(size.x) + ", " + std::to_string(size.y) +
              ", " + std::to_string(size.z) + "); using (64, 32, 64)");
        size = {64, 32, 64};
    }
    if (int valid = ValidHeightmapResolution(heightmapResolution); valid != heightmapResolution) {
        error("heightmapResolution: " + std::to_string(heightmapResolution) + " is not 2^n + 1 from 3 to 4097; using " +
              std::to_string(valid));
        heightmapResolution = valid;
    }
    // Takes the setting by reference and corrects it in place, so the allocations below see the
    // usable value: 0 becomes 1 and 5000 becomes 4096.
    auto checkMap = [&](int& res, const char* name) {
        if (res < 1 || res > kMaxMapResolution) {
            int fixed = std::clamp(res, 1, kMaxMapResolution);
            error(std::string(name) + ": " + std::to_string(res) + " is outside 1 … 4096; using " + std::to_string(fixed));
            res = fixed;
        }
    };
    checkMap(alphamapResolution, "alphamapResolution");
    checkMap(detailResolution, "detailResolution");
    // Null layers go before the alpha maps are made, because a layer's position in this list
    // decides its texture and channel.
    std::erase_if(layers, [](const auto& l) { return !l; });
    // Drops instances that point at no prototype, so the remaining indices are valid in
    // treePrototypes.
    std::erase_if(treeInstances, [&](const TreeInstance& t) {
        return t.prototypeIndex < 0 || t.prototypeIndex >= static_cast<int>(treePrototypes.size());
    });

    // These run after the corrections because they take their sizes and layer counts from the
    // settings. They also replace the maps made by the constructor.
    AllocateHeightMaps();
    AllocateAlphamaps();
    AllocateDetails();

    // Counts the height sources that are set. Zero is fine and leaves the tile flat; two or more
    // are ambiguous, so none is used.
    const int given = (heights.values.empty() ? 0 : 1) + (heights.noise ? 1 : 0) + (heights.file.empty() ? 0 : 1);
    if (given > 1) {
        error("heights: give only one of values, noise and file; the tile stays flat");
        return;
    }
    // Whichever source is used ends up as one set of 16-bit codes or an error, so the failure
    // handling below is shared.
    HeightCodes codes;
    if (!heights.values.empty())
        codes = HeightCodesFromValues(heights.values, heightmapResolution, size.y);
    else if (heights.noise)
        codes = HeightCodesFromNoise(*heights.noise, heightmapResolution, origin.x, origin.z, size.x, size.z);
    else if (!heights.file.empty()) {
        std::filesystem::path file;
        std::string refused;
        // On refusal the resolver's reason goes into the message and no file is read.
        if (!ResolveAssetPath({&assetRoot, 1}, heights.file, file, refused)) {
            error("heights: " + refused + "; the tile stays flat");
            return;
        }
        codes = HeightCodesFromFile(file, heightmapResolution);
    } else
        return;
    if (!codes) {
        // Problems with the values or noise name their member; those of a height file name the file.
        error((codes.error.starts_with("heights/") ? "" : "heights/file: ") + codes.error + "; the tile stays flat");
        return;
    }
    // Writes both height copies, bumps the version and tells the listeners. The flat early returns
    // above skip this, so they raise no height notification.
    SetHeightCodes(codes.codes);
}

// --- size and resolutions -------------------------------------------------------------------

void TerrainData::SetSize(Vector3 s) {
    // A comparison with NaN is false, so a size with a NaN, zero or negative axis is ignored and
    // the old one stays.
    if (s.x > 0 && s.y > 0 && s.z > 0) size = s;
    // The codes are fractions of size.y, so a new size changes the heights in metres without
    // touching the map. Before preparation no notification is sent.
    if (prepared_) HeightsChanged();
}

Vector3 TerrainData::heightmapScale() const {
    // There is one cell fewer than vertices along a side: 33 vertices over 64 metres give 64 / 32
    // = 2 metres of spacing.
    const float cells = static_cast<float>(heightmapResolution - 1);
    return {size.x / cells, size.y, size.z / cells};
}

Bounds TerrainData::bounds() const { return Bounds(size * 0.5f, size); }

TextureDesc TerrainData::heightmapDescriptor() const {
    return {heightmapResolution, heightmapResolution, TextureFormat::R16, false, false, false};
}

// Existing heights and holes are lost, not resampled. Both kinds of listener call are needed
// because the hole map is sized from the height map.
void TerrainData::SetHeightmapResolution(int resolution) {
    heightmapResolution = ValidHeightmapResolution(resolution);
    AllocateHeightMaps();
    // Marks the data as prepared, so a later Prepare returns at once and does not refill these
    // maps from the heights setting.
    prepared_ = true;
    HeightsChanged();
    HolesChanged();
}

// Weights do not survive a change of resolution: the textures are rebuilt and the first layer, if
// there is one, covers the tile again.
void TerrainData::SetAlphamapResolution(int resolution) {
    alphamapResolution = std::clamp(resolution, 1, kMaxMapResolution);
    AllocateAlphamaps();
}

// Resets the detail counts to zero, even when the resolution is the same as before.
void TerrainData::SetDetailResolution(int resolution) {
    detailResolution = std::clamp(resolution, 1, kMaxMapResolution);
    AllocateDetails();
}

// Replaces the texture objects, so references obtained earlier from heightmapTexture() or
// holesTexture() dangle afterwards. It tells no listener; callers do that where it is wanted.
void TerrainData::AllocateHeightMaps() {
    const int r = heightmapResolution;
    heightCodes_.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(r), 0);
    heightmapTexture_ = std::make_unique<RenderTexture>(heightmapDescriptor(), "TerrainData:heightmap");
    // Holes belong to the cells between vertices, so 33 vertices a side give a 32 x 32 hole map.
    const int h = r - 1;
    holeMask_.assign(static_cast<std::size_t>(h) * static_cast<std::size_t>(h), 0);
    holesTexture_ = std::make_unique<RenderTexture>(TextureDesc{h, h, kHoleFormat, false, false, false}, "TerrainData:holes");
    // The two hole copies have opposite senses: 1 in the texture is solid, while 0 in holeMask_ is
    // solid. Filling with 1 matches the mask assigned above.
    holesTexture_->Fill({1, 1, 1, 1});
    heightsPending_ = holesPending_ = false;
}

void TerrainData::AllocateAlphamaps() {
    // Four layers share a texture, rounded up: 5 layers need (5 + 3) / 4 = 2 textures, and 0
    // layers need none.
    const std::size_t want = (layers.size() + 3) / 4;
    // Textures of another resolution cannot be kept. Zeroing the layer count as well makes the
    // tile count as having had no layers, which triggers the first-layer fill below.
    if (alphaRes_ != alphamapResolution) alphamapTextures_.clear(), alphaLayers_ = 0;
    const int oldLayerCount = alphaLayers_;
    // Must be updated before the fill below, because SetAlpha ignores layers at or beyond
    // alphaLayers_.
    alphaLayers_ = static_cast<int>(layers.size());
    alphaRes_ = alphamapResolution;
    const TextureDesc desc{alphaRes_, alphaRes_, kAlphamapFormat, false, false, false};
    while (alphamapTextures_.size() > want) alphamapTextures_.pop_back();
    // Only the missing textures are added at the end, so those kept hold on to their weights.
    while (alphamapTextures_.size() < want)
        alphamapTextures_.push_back(std::make_unique<RenderTexture>(desc, "TerrainData:alphamap" + std::to_string(alphamapTextures_.size())));
    // Channels of positions that no longer hold a layer are emptied.
    for (int layer = static_cast<int>(layers.size()); layer < static_cast<int>(want * 4); ++layer)
        for (int y = 0; y < alphaRes_; ++y)
            for (int x = 0; x < alphaRes_; ++x) alphamapTextures_[static_cast<std::size_t>(layer / 4)]->StoreChannel(x, y, layer % 4, 0);
    // Gives a tile that just received its first layers full weight on layer 0, so that it does not
    // start with no weight anywhere.
    if (oldLayerCount == 0 && !layers.empty())
        for (int y = 0; y < alphaRes_; ++y)
            for (int x = 0; x < alphaRes_; ++x) SetAlpha(x, y, 0, 1);
    alphaPending_ = false;
}

void TerrainData::AllocateDetails() {
    // Builds one zeroed grid for each prototype; earlier counts are discarded.
    detailLayers_.assign(detailPrototypes.size(),
                         std::vector<int>(static_cast<std::size_t>(detailResolution) * static_cast<std::size_t>(detailResolution), 0));
    // Later reads and writes index with this recorded size, so editing the public setting alone
    // cannot make them run off the grids.
    detailRes_ = detailResolution;
    ++detailsVersion_;
}

// --- heights ---------------------------------------------------------------------------------

float TerrainData::GetNormalizedHeight(int x, int z) const {
    const int r = heightRes();
    // Vertices outside the map read the nearest edge vertex.
    x = std::clamp(x, 0, r - 1);
    z = std::clamp(z, 0, r - 1);
    // The scale 2 / 65535 makes a code near half of the 16-bit range the top of the tile: 16384
    // gives about 0.5 and 32768 about 1.
    return static_cast<float>(heightCodes_[Index(x, z, r)]) * (2.0f / 65535.0f);
}

float TerrainData::GetHeight(int x, int z) const { return GetNormalizedHeight(x, z) * size.y; }

float TerrainData::GetInterpolatedHeight(float u, float v) const {
    const int last = heightRes() - 1;
    const float gx = ClampUnit(u) * static_cast<float>(last);
    const float gz = ClampUnit(v) * static_cast<float>(last);
    // Capping at last - 1 keeps x0 + 1 inside the map. With 33 vertices, u = 1 gives gx = 32, x0 =
    // 31 and fx = 1, which is exactly the last vertex.
    const int x0 = std::min(static_cast<int>(gx), last - 1), z0 = std::min(static_cast<int>(gz), last - 1);
    const float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
    const float a = GetHeight(x0, z0), b = GetHeight(x0 + 1, z0);
    const float c = GetHeight(x0, z0 + 1), d = GetHeight(x0 + 1, z0 + 1);
    // Blends along x on both rows of the cell first, then between the rows along z.
    const float bottom = a + (b - a) * fx, top = c + (d - c) * fx;
    return bottom + (top - bottom) * fz;
}

void TerrainData::SetHeights(int xBase, int zBase, int width, int depth, std::span<const float> fractions) {
    const int r = heightRes();
    for (int j = 0; j < depth; ++j)
        for (int i = 0; i < width; ++i) {
            const int x = xBase + i, z = zBase + j;
            // The position in the block comes from i and j, not from the clipped target, so a
            // block hanging over the edge keeps its alignment.
            const std::size_t k = Index(i, j, width);
            // Skips vertices off the map and entries past the end of a span that is too short; the
            // rest are still written.
            if (x < 0 || z < 0 || x >= r || z >= r || k >= fractions.size()) continue;
            const std::uint16_t code = HeightCodeOfFraction(fractions[k]);
            heightCodes_[Index(x, z, r)] = code;
            // Stores the value decoded from the code and not the caller's fraction, so the texture
            // and the CPU array hold the same quantised height.
            heightmapTexture_->StoreChannel(x, z, 0, DecodeUNorm16(code));
        }
    heightsPending_ = false;
    // Called once after the whole block, so listeners do not run for every vertex.
    HeightsChanged();
}

void TerrainData::SetHeightCodes(std::span<const std::uint16_t> codes) {
    // A span of the wrong length changes nothing and notifies nobody.
    if (codes.size() != heightCodes_.size()) return;
    std::copy(codes.begin(), codes.end(), heightCodes_.begin());
    // The map is R16, so the codes are its texel bytes and go in without a round trip through
    // floats.
    heightmapTexture_->SetBytes(std::as_bytes(codes));
    heightsPending_ = false;
    HeightsChanged();
}

bool TerrainData::CopyActiveRenderTextureToHeightmap(GpuDevice& gpu, RectInt region, Vector2Int dest, TerrainHeightSync sync) {
    if (!gpu.Active()) return Fail("copy into the height map: no render texture is active");
    return CopyRenderTextureToHeightmap(gpu, *gpu.Active(), region, dest, sync);
}

bool TerrainData::CopyRenderTextureToHeightmap(GpuDevice& gpu, const Texture& source, RectInt region, Vector2Int dest,
                                               TerrainHeightSync sync) {
    // A failed copy returns before the pending flag or the CPU heights are touched.
    if (!CopyInto(gpu, &source, *heightmapTexture_, region, dest)) return false;
    if (sync == TerrainHeightSync::HeightAndLod)
        SyncHeightmap();
    else
        heightsPending_ = true;
    return true;
}

void TerrainData::SyncHeightmap() {
    const auto* codes = heightmapTexture_->DataU16();
    // Copies the whole map and not just the last region, so one call settles several delayed
    // copies.
    std::copy(codes, codes + heightCodes_.size(), heightCodes_.begin());
    heightsPending_ = false;
    HeightsChanged();
}

// --- alpha maps ------------------------------------------------------------------------------

void TerrainData::SetTerrainLayers(std::vector<std::shared_ptr<TerrainLayer>> newLayers) {
    // Nulls are removed before the comparison, so a list that differs from the current one only by
    // nulls counts as equal and keeps the painted weights.
    std::erase_if(newLayers, [](const auto& l) { return !l; });
    if (newLayers == layers) return;
    layers = std::move(newLayers);
    AllocateAlphamaps();
}

float TerrainData::GetAlpha(int x, int y, int layer) const {
    // Tests against the recorded layer count, since layers is public and may have grown without
    // new textures being made.
    if (layer < 0 || layer >= alphaLayers_ || x < 0 || y < 0 || x >= alphaRes_ || y >= alphaRes_)
        return 0;
    // Layer 5 is channel 1 of texture 1, as 5 / 4 = 1 and 5 % 4 = 1.
    return alphamapTextures_[static_cast<std::size_t>(layer / 4)]->LoadChannel(x, y, layer % 4);
}

void TerrainData::SetAlpha(int x, int y, int layer, float weight) {
    if (layer < 0 || layer >= alphaLayers_ || x < 0 || y < 0 || x >= alphaRes_ || y >= alphaRes_) return;
    alphamapTextures_[static_cast<std::size_t>(layer / 4)]->StoreChannel(x, y, layer % 4, weight);
}

// --- holes -----------------------------------------------------------------------------------

bool TerrainData::IsHole(int x, int z) const {
    const int h = holesResolution();
    if (x < 0 || z < 0 || x >= h || z >= h) return false;
    // Reads the CPU copy, so holes from a delayed copy do not show here until SyncTexture runs.
    return holeMask_[Index(x, z, h)] != 0;
}

void TerrainData::SetHoles(int xBase, int zBase, int width, int depth, std::span<const bool> solid) {
    const int h = holesResolution();
    for (int j = 0; j < depth; ++j)
        for (int i = 0; i < width; ++i) {
            const int x = xBase + i, z = zBase + j;
            const std::size_t k = Index(i, j, width);
            if (x < 0 || z < 0 || x >= h || z >= h || k >= solid.size()) continue;
            // Only the texture is written here; the sync below derives the mask from it, so a
            // single rule decides what is a hole.
            holesTexture_->StoreChannel(x, z, 0, solid[k] ? 1.0f : 0.0f);
        }
    // Rebuilds the mask from the whole texture, which also takes in earlier delayed hole copies,
    // and notifies once.
    SyncTexture(TerrainTextureKind::Holes);
}

bool TerrainData::CopyActiveRenderTextureToTexture(GpuDevice& gpu, TerrainTextureKind kind, int index, RectInt region,
                                                   Vector2Int dest, bool allowDelayedCPUSync) {
    if (!gpu.Active()) return Fail("copy into a tile texture: no render texture is active");
    return CopyRenderTextureToTexture(gpu, *gpu.Active(), kind, index, region, dest, allowDelayedCPUSync);
}

bool TerrainData::CopyRenderTextureToTexture(GpuDevice& gpu, const Texture& source, TerrainTextureKind kind, int index,
                                             RectInt region, Vector2Int dest, bool allowDelayedCPUSync) {
    Texture* target = nullptr;
    if (kind == TerrainTextureKind::Holes) {
        // There is a single hole map, so index 0 is the only one accepted.
        if (index != 0) return Fail("copy into the hole map: texture index " + std::to_string(index) + ", the tile has one");
        target = holesTexture_.get();
    } else {
        if (index < 0 || index >= alphamapTextureCount())
            return Fail("copy into alpha map " + std::to_string(index) + ": the tile has " +
                        std::to_string(alphamapTextureCount()) + " alpha map textures");
        target = alphamapTextures_[static_cast<std::size_t>(index)].get();
    }
    if (!CopyInto(gpu, &source, *target, region, dest)) return false;
    // The delayed path marks only the copied kind as pending. For alpha maps the flag is all that
    // differs, because they have no CPU array.
    if (allowDelayedCPUSync)
        (kind == TerrainTextureKind::Holes ? holesPending_ : alphaPending_) = true;
    else
        SyncTexture(kind);
    return true;
}

void TerrainData::SyncTexture(TerrainTextureKind kind) {
    if (kind == TerrainTextureKind::Alphamap) {
        alphaPending_ = false;
        return;
    }
    const int h = holesResolution();
    const std::uint8_t* codes = holesTexture_->DataU8();
    // Codes below 128 are holes: 127, just under one half, is a hole and 128 is solid. Values in
    // between can come from copies of other textures.
    for (std::size_t i = 0; i < static_cast<std::size_t>(h) * static_cast<std::size_t>(h); ++i)
        holeMask_[i] = codes[i] < 128 ? 1 : 0;
    holesPending_ = false;
    HolesChanged();
}

bool TerrainData::CopyInto(GpuDevice& gpu, const Texture* source, Texture& target, RectInt region, Vector2Int dest) {
    if (!source) return Fail("copy into " + target.Name() + ": no source texture");
    // The region and its destination are checked in full before anything is written, so a copy
    // that does not fit is refused and not clipped.
    if (region.width <= 0 || region.height <= 0 || region.x < 0 || region.y < 0 ||
        region.x + region.width > source->Width() || region.y + region.height > source->Height())
        return Fail("copy into " + target.Name() + ": region " + RegionText(region) + " is outside the " +
                    std::to_string(source->Width()) + " x " + std::to_string(source->Height()) + " source");
    if (dest.x < 0 || dest.y < 0 || dest.x + region.width > target.Width() || dest.y + region.height > target.Height())
        return Fail("copy into " + target.Name() + ": region " + RegionText(region) + " at (" + std::to_string(dest.x) +
                    ", " + std::to_string(dest.y) + ") does not fit the " + std::to_string(target.Width()) + " x " +
                    std::to_string(target.Height()) + " map");
    if (source->Format() == target.Format()) {
        // Equal formats go through the device, whose own message is passed on if it fails.
        if (!gpu.CopyTexture(*source, region, target, dest.x, dest.y)) return Fail(gpu.LastError());
        return true;
    }
    // Another format: each texel's value is stored again, quantised as the tile's format.
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            target.Store(dest.x + x, dest.y + y, source->Load(region.x + x, region.y + y));
    return true;
}

// --- trees -----------------------------------------------------------------------------------

void TerrainData::SetTreePrototypes(std::vector<TreePrototype> prototypes) {
    // The new list goes in first, because the filter below measures the instances against its
    // size.
    treePrototypes = std::move(prototypes);
    std::erase_if(treeInstances, [&](const TreeInstance& t) {
        return t.prototypeIndex < 0 || t.prototypeIndex >= static_cast<int>(treePrototypes.size());
    });
}

void TerrainData::SetTreeInstances(std::vector<TreeInstance> instances, bool snapToHeightmap) {
    std::erase_if(instances, [&](const TreeInstance& t) {
        return t.prototypeIndex < 0 || t.prototypeIndex >= static_cast<int>(treePrototypes.size());
    });
    // x and z are normalised tile coordinates, and y is stored as a fraction of the height range.
    // A sampled 8 metres with size.y = 32 gives y = 0.25.
    if (snapToHeightmap)
        for (TreeInstance& t : instances) t.position.y = GetInterpolatedHeight(t.position.x, t.position.z) / size.y;
    treeInstances = std::move(instances);
}

// --- details ---------------------------------------------------------------------------------

void TerrainData::SetDetailPrototypes(std::vector<DetailPrototype> prototypes) {
    // Returning early for an equal list preserves the detail counts, which AllocateDetails would
    // zero.
    if (prototypes == detailPrototypes) return;
    detailPrototypes = std::move(prototypes);
    AllocateDetails();
}

std::vector<int> TerrainData::GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const {
    const int r = detailRes_;
    // The block must lie wholly inside the layer; a partly overlapping request returns an empty
    // vector, unlike SetDetailLayer, which clips.
    if (layer < 0 || layer >= static_cast<int>(detailLayers_.size()) || width <= 0 || height <= 0 || xBase < 0 ||
        yBase < 0 || xBase + width > r || yBase + height > r)
        return {};
    std::vector<int> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto& src = detailLayers_[static_cast<std::size_t>(layer)];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[Index(x, y, width)] = src[Index(xBase + x, yBase + y, r)];
    return out;
}

void TerrainData::SetDetailLayer(int xBase, int yBase, int layer, std::span<const int> values, int width) {
    const int r = detailRes_;
    // Rejecting a width of 0 or less also protects the division below.
    if (layer < 0 || layer >= static_cast<int>(detailLayers_.size()) || width <= 0) return;
    ++detailsVersion_;
    auto& dst = detailLayers_[static_cast<std::size_t>(layer)];
    // An incomplete last row is dropped: 10 values at width 4 make 2 rows, and the last 2 values
    // are ignored.
    const int height = static_cast<int>(values.size() / static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int tx = xBase + x, ty = yBase + y;
            if (tx >= 0 && ty >= 0 && tx < r && ty < r) dst[Index(tx, ty, r)] = values[Index(x, y, width)];
        }
}

// --- followers -------------------------------------------------------------------------------

int TerrainData::AddSyncListener(SyncListener listener) {
    // Ids start at 1 and come from a rising counter, so removing a listener does not free its id
    // for another.
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void TerrainData::RemoveSyncListener(int id) {
    // An unknown id removes nothing.
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void TerrainData::HeightsChanged() {
    // The version goes up before the listeners run, so one that reads heightsVersion() sees the
    // new number.
    ++heightsVersion_;
    Notify(TerrainSyncKind::Heights);
}

void TerrainData::HolesChanged() {
    ++holesVersion_;
    Notify(TerrainSyncKind::Holes);
}

void TerrainData::Notify(TerrainSyncKind kind) {
    // Each listener is copied before it runs, so it may add or remove listeners.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        // Adding a listener during the call can move the vector's storage, which would leave a
        // reference or iterator dangling; the index and the copy stay usable.
        auto fn = listeners_[i].second;
        if (fn) fn(kind);
    }
}

// Returns false so that callers can write return Fail(...). A later successful copy does not clear
// the message, so read lastError() only after a false result.
bool TerrainData::Fail(std::string message) {
    lastError_ = std::move(message);
    return false;
}

}  // namespace engine
