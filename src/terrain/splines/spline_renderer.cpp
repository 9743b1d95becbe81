/*
 * Samples each spline on the CPU into a tile-local polyline with widths and noise, thins it, boxes
 * it into groups and hands it to the fill material. Two pairs of temporary textures swap roles
 * after each spline, so every pass builds on the result so far. The last edge result is then
 * blitted into splineSDF. The two overloads that take a single container only build one
 * description and forward to the span overload. samples_ and groups_ are scratch storage rewritten
 * for each spline.
 */
#include "terrain/splines/spline_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/splines/spline_container.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/noise_kernels.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {

using namespace engine;

namespace {

// Looking for the fill shader is enough, because the fill and clear shaders are registered by the
// same call.
void EnsureKernels(GpuDevice& gpu) {
    if (!gpu.FindShader(kSplineSdfFillShader)) RegisterSplineSdfKernels(gpu.Shaders());
}

// Uploaded to "_Widths" as raw memory, so the order and size of these two floats are part of the
// buffer's layout.
struct WidthPoint {
    float knot;  // index in knot units
    float width;
};

// Width at knot position k: the data points blended with the easing, the nearest point's width
// outside them.
float WidthAt(const std::vector<WidthPoint>& points, float k, BlendShape easing) {
    // Without data points the width is 0, and only the boost and the noise are left to give the
    // spline a width.
    if (points.empty()) return 0.0f;
    if (k <= points.front().knot) return points.front().width;
    if (k >= points.back().knot) return points.back().width;
    // The two returns above leave k strictly between the first and last knot, so upper is neither
    // begin nor end and the point before it exists. Of several points at one knot, the last one at
    // or below k becomes a.
    auto upper = std::upper_bound(points.begin(), points.end(), k,
                                  [](float v, const WidthPoint& p) { return v < p.knot; });
    const WidthPoint& b = *upper;
    const WidthPoint& a = *(upper - 1);
    const float span = b.knot - a.knot;
    // For points (0, 2) and (2, 6) and k = 0.5, the fraction is 0.25; an easing that leaves it
    // unchanged gives 2 + 4 · 0.25 = 3. The cast needs both enums to number their shapes alike.
    const float f = span > 0.0f ? Ease(static_cast<FalloffEasing>(easing), (k - a.knot) / span) : 1.0f;
    return a.width + (b.width - a.width) * f;
}

// A desc's noise as the kernels evaluate it, in world space (a spline has no stamp space); kind
// None when absent or of zero amplitude.
NoiseParams SplineNoise(const Noise* n) {
    // Callers test kind against None, so the early return hands back the untouched defaults. The
    // texture is a borrowed pointer: the noise must outlive these parameters.
    NoiseParams p;
    if (!n || n->amplitude == 0.0f || n->noiseType == NoiseType::None) return p;
    p.kind = static_cast<NoiseKind>(n->noiseType);
    p.frequency = n->frequency;
    p.amplitude = n->amplitude;
    p.offset = n->offset;
    p.balance = n->balance;
    p.texture = n->texture.get();
    p.textureST = n->textureST;
    p.channel = static_cast<int>(n->channel);
    return p;
}

}  // namespace

// A field of 512 on a tile with 1024 alpha texels works at 1024; anything larger stops at 2048,
// even when sdfRes itself is above that.
int SplineRenderer::WorkSize(int sdfRes, int alphamapResolution) {
    return std::min(std::max(sdfRes, alphamapResolution), 2048);
}

// No width data is passed on here, so a sample's width can come only from the width noise.
void SplineRenderer::Render(GpuDevice& gpu, const SplineContainer* sc, const TerrainTile& terrain,
                            const Noise* positionNoise, const Noise* widthNoise, int sdfRes, float maxSDF,
                            RenderDesc::Mode mode, int numSteps) {
    RenderDesc d;
    d.splineContainer = sc;
    d.positionNoise = positionNoise;
    d.widthNoise = widthNoise;
    d.mode = mode;
    Render(gpu, std::span<const RenderDesc>(&d, 1), terrain, sdfRes, maxSDF, numSteps);
}

// The mode is fixed to Path, so a closed spline drawn through this overload is not filled as an
// area. The span points at a local, which lasts until the inner call returns.
void SplineRenderer::Render(GpuDevice& gpu, const SplineContainer* sc, const TerrainTile& terrain,
                            const Noise* positionNoise, const Noise* widthNoise,
                            const std::vector<SplineWidthData>* widths, const Easing* easing, int sdfRes,
                            float maxSDF, int numSteps) {
    RenderDesc d;
    d.splineContainer = sc;
    d.positionNoise = positionNoise;
    d.widthNoise = widthNoise;
    d.widths = widths;
    d.widthEasing = easing;
    d.mode = RenderDesc::Mode::Path;
    Render(gpu, std::span<const RenderDesc>(&d, 1), terrain, sdfRes, maxSDF, numSteps);
}

// Rebuilds the field from nothing on each call. The previous splineSDF is destroyed on the way, so
// a raw pointer to it must be fetched again afterwards.
void SplineRenderer::Render(GpuDevice& gpu, std::span<const RenderDesc> renderDescs, const TerrainTile& terrain,
                            int sdfRes, float maxSDF, int numSteps) {
    lastMaxSDF = maxSDF;
    ++renderCount;
    EnsureKernels(gpu);
    const TerrainData* data = terrain.terrainData.get();
    const int r = WorkSize(sdfRes, data ? data->alphamapResolution : 0);
    Dispose();
    // Linux and desktop builds keep full floats; a phone build would choose RGBA16F here.
    const TextureFormat format = TextureFormat::RGBA32F;
    splineSDF = gpu.CreateRenderTexture({sdfRes, sdfRes, format, false, false, false}, kSplineSdfName);
    splineSDF->SetWrap(WrapMode::Clamp);
    auto fill = gpu.CreateMaterial(kSplineSdfFillShader);
    // Each chain needs two textures because a pass reads the result so far while it writes the
    // next one. The edge pair has the work size, the fill pair the size of the field.
    RenderTexture* e1 = gpu.GetTemporary({r, r, format, false, false, false});
    RenderTexture* e2 = gpu.GetTemporary({r, r, format, false, false, false});
    const Vector3 realSize = TerrainUtil::ComputeTerrainSize(terrain);
    const Vector3 tileSize = data ? data->size : Vector3{};
    const Matrix4x4& tileToWorld = terrain.transform().localToWorldMatrix();
    const Matrix4x4 worldToTile = tileToWorld.Inverse();
    fill->SetVector("_RealSize", Vector4{realSize.x, realSize.y, realSize.z, 0});
    fill->SetMatrix("_Transform", tileToWorld);
    // A new render texture is black already (the engine's black texture blitted into it).
    RenderTexture* f1 = gpu.GetTemporary({sdfRes, sdfRes, format, false, false, false});
    RenderTexture* f2 = gpu.GetTemporary({sdfRes, sdfRes, format, false, false, false});
    // The clear writes 10000 into R. Black would leave 0 there, which is smaller than any positive
    // distance, so a spline 12 m away would lose the comparison and never be written.
    if (auto clear = gpu.CreateMaterial(kSplineClearShader))
        for (RenderTexture* t : {f1, f2, e1, e2}) gpu.Draw(*t, *clear);
    // The sources start as cleared textures. If no spline is drawn, nothing swaps and the final
    // blit copies a cleared field.
    RenderTexture* fillSrc = f2;
    RenderTexture* fillDst = f1;
    RenderTexture* edgeSrc = e2;
    RenderTexture* edgeDst = e1;

    std::vector<std::string> keywords;
    keywords.reserve(32);
    std::vector<WidthPoint> widthPoints;
    for (const RenderDesc& desc : renderDescs) {
        if (!desc.splineContainer || !fill) continue;
        const SplineContainer& sc = *desc.splineContainer;
        const Matrix4x4& toWorld = sc.LocalToWorld();
        for (int j = 0; j < sc.Count(); ++j) {
            const Spline& spline = sc.Splines()[static_cast<std::size_t>(j)];
            // The list still ends with the previous spline's "_EDGES"; left in place, it would
            // send this spline's fill pass into the edge branch.
            keywords.clear();
            // "_AREA" makes the fill pass count the crossings of each row with the outline and
            // negate the distance inside it.
            switch (desc.mode) {
                case RenderDesc::Mode::Area: keywords.emplace_back("_AREA"); break;
                case RenderDesc::Mode::Intersection: keywords.emplace_back("_INTERSECTION"); break;
                case RenderDesc::Mode::Road: keywords.emplace_back("_ROAD"); break;
                case RenderDesc::Mode::Path: break;
            }
            const int n = spline.Count();
            // One knot makes no segment to draw. j still advances, so the entries of widths stay
            // matched to their splines.
            if (n <= 1) continue;
            widthInfo = {};
            float maxWidth = 0;
            widthPoints.clear();
            if (desc.widths && j < static_cast<int>(desc.widths->size()) &&
                !(*desc.widths)[static_cast<std::size_t>(j)].widthData.Empty()) {
                // A sorted copy in knot units; the caller's data stays as it was.
                SplineData<float> points = (*desc.widths)[static_cast<std::size_t>(j)].widthData;
                // WidthAt does a binary search and takes the first and last points as the limits,
                // so the knots must ascend.
                points.SortIfNecessary();
                points.ConvertIndexUnit(spline.Geometry(), PathIndexUnit::Knot);
                for (const DataPoint<float>& p : points) {
                    widthPoints.push_back({p.index, p.value});
                    // Starting from 0, the maximum never lets negative widths shrink the band
                    // below maxSDF.
                    maxWidth = std::max(maxWidth, p.value);
                }
                widthInfo.x = static_cast<float>(widthPoints.size());
                if (desc.widthEasing) desc.widthEasing->EnableKeyword("_WIDTH", keywords);
            }
            // Holds at least one element even without points; widthInfo.x still says 0 in that
            // case.
            widthBuffer = std::make_unique<GraphicsBuffer>(std::max<int>(1, static_cast<int>(widthPoints.size())),
                                                           static_cast<int>(sizeof(WidthPoint)), "_Widths");
            if (!widthPoints.empty()) widthBuffer->SetData(std::span<const WidthPoint>(widthPoints));

            // Curves and lengths in world space, n of each (an open spline's closing curve has
            // length 0 and is not drawn).
            curveBuffer = std::make_unique<GraphicsBuffer>(n, static_cast<int>(sizeof(BezierCurve)), "_Curves");
            lengthBuffer = std::make_unique<GraphicsBuffer>(n, static_cast<int>(sizeof(float)), "_CurveLengths");
            std::vector<BezierCurve> curves(static_cast<std::size_t>(n));
            std::vector<float> lengths(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                curves[static_cast<std::size_t>(k)] = spline.GetCurve(k).Transform(toWorld);
                lengths[static_cast<std::size_t>(k)] = spline.GetCurveLength(k);
            }
            curveBuffer->SetData(std::span<const BezierCurve>(curves));
            lengthBuffer->SetData(std::span<const float>(lengths));
            info = {static_cast<float>(n), spline.Closed() ? 1.0f : 0.0f, spline.GetLength(), 0};

            // The sampled centre line (the fill pass's vertex stage): numSteps points per drawn
            // curve in the tile's local metres, with height, parameter and width.
            const BlendShape easing = desc.widthEasing ? desc.widthEasing->blend : BlendShape::Linear;
            // Position noise moves the centre line (metres along x and z, from two lookups apart);
            // width noise widens or narrows it, both where the sample lies in world kilometres.
            const NoiseParams positionNoise = SplineNoise(desc.positionNoise);
            const NoiseParams widthNoise = SplineNoise(desc.widthNoise);
            if (positionNoise.kind != NoiseKind::None)
                desc.positionNoise->PrepareMaterial(*fill, "_POSITION", "_Position", keywords);
            if (widthNoise.kind != NoiseKind::None) desc.widthNoise->PrepareMaterial(*fill, "_WIDTH", "_Width", keywords);
            const int drawn = spline.CurveCount();
            const int steps = std::max(1, numSteps);
            // The summed world length of the drawn curves turns distance into t. With curves of 30
            // m and 10 m, halfway along the second gives (30 + 5) / 40 = 0.875.
            double total = 0;
            for (int k = 0; k < drawn; ++k) total += curves[static_cast<std::size_t>(k)].ArcLength(0, 1);
            samples_.clear();
            double start = 0;
            for (int k = 0; k < drawn; ++k) {
                const BezierCurve& c = curves[static_cast<std::size_t>(k)];
                const double len = c.ArcLength(0, 1);
                // A curve's end is the next curve's start, so only the last curve emits it. Three
                // curves of 8 steps give 8 + 8 + 9 = 25 samples, with knots at 0, 8, 16 and 24:
                // the multiples of steps that MergeCloseSamples looks for.
                const int last = k == drawn - 1 ? steps : steps - 1;
                for (int i = 0; i <= last; ++i) {
                    const double u = static_cast<double>(i) / steps;
                    // Equal steps in u are not equal distances, hence the arc length. The ends use
                    // exact values, so the last sample lands on its knot without rounding.
                    const double along = i == 0 ? 0.0 : (i == steps ? len : c.ArcLength(0, u));
                    Vector3 world = c.Evaluate(u);
                    // Taken before the position noise moves the point, so the z lookup and the
                    // width noise do not depend on that shift.
                    const NoisePoint at{{world.x / 1000.0f, world.z / 1000.0f}, {}};
                    if (positionNoise.kind != NoiseKind::None) {
                        world.x += EvaluateNoise(positionNoise, at);
                        // With the same lookup for both axes, x and z would move by equal amounts
                        // and the line could only shift along one diagonal.
                        world.z += EvaluateNoise(positionNoise, {{at.worldKm.x + 0.37f, at.worldKm.y - 0.61f}, {}});
                    }
                    const Vector3 local = worldToTile.MultiplyPoint3x4(world);
                    // Curve 2 at 3 m of its 12 m gives knot 2.25; a curve of zero length stays at
                    // its own index.
                    const float knot = static_cast<float>(k + (len > 0 ? along / len : 0.0));
                    // The sum is floored at 0 when stored, so a width of 2 with noise of −3
                    // becomes 0 and not −1.
                    const float width = WidthAt(widthPoints, knot, easing) + desc.widthBoost + EvaluateNoise(widthNoise, at);
                    samples_.push_back({local.x, local.z, world.y,
                                        total > 0 ? static_cast<float>((start + along) / total) : 0.0f,
                                        std::max(0.0f, width)});
                }
                start += len;
            }
            // The spacing is half a field texel: about 0.98 m for a 1000 m tile at 512. Without
            // terrain data it is 0 and nothing is merged. Pass steps, not numSteps, as the knot
            // test must match the sampling loop.
            MergeCloseSamples(0.5f * std::min(tileSize.x, tileSize.z) / static_cast<float>(sdfRes), steps);
            groups_.clear();
            // A group covers 32 segments and so up to 33 samples, sharing its end sample with the
            // next group. 100 samples make 99 segments in 4 groups, the last with 3. Without the
            // shared sample a box would miss part of its last segment, and the fill pass could
            // skip it.
            for (std::size_t g = 0; g + 1 < samples_.size(); g += kSamplesPerGroup) {
                SampleGroup box{samples_[g].x, samples_[g].x, samples_[g].z, samples_[g].z, 0};
                const std::size_t end = std::min(g + kSamplesPerGroup, samples_.size() - 1);
                for (std::size_t i = g; i <= end; ++i)
                    box = {std::min(box.minX, samples_[i].x), std::max(box.maxX, samples_[i].x),
                           std::min(box.minZ, samples_[i].z), std::max(box.maxZ, samples_[i].z),
                           std::max(box.maxWidth, samples_[i].width)};
                groups_.push_back(box);
            }
            GraphicsBuffer sampleBuffer(static_cast<int>(samples_.size()), sizeof(Sample), "_SplineSamples");
            sampleBuffer.SetData(std::span<const Sample>(samples_));
            GraphicsBuffer groupBuffer(std::max<int>(1, static_cast<int>(groups_.size())), sizeof(SampleGroup),
                                       "_SplineSampleGroups");
            if (!groups_.empty()) groupBuffer.SetData(std::span<const SampleGroup>(groups_));

            const Bounds wb = spline.GetBounds(toWorld);
            // The band the fill pass searches and clamps to: widths up to 4 m with a maxSDF of 20
            // give ±24.
            fill->SetFloat("_MaxSDF", maxWidth + maxSDF);
            fill->SetVector("_Info", info);
            fill->SetVector("_WidthInfo", widthInfo);
            fill->SetBuffer("_Curves", curveBuffer.get());
            fill->SetBuffer("_CurveLengths", lengthBuffer.get());
            fill->SetFloat("_WidthBoost", desc.widthBoost);
            fill->SetFloat("_SDFMult", desc.sdfMult);
            fill->SetFloat("_NumSegments", static_cast<float>(numSteps));
            fill->SetVector("_SplineBounds", Vector4{wb.min().x, wb.max().x, wb.min().z, wb.max().z});
            fill->SetBuffer("_Widths", widthBuffer.get());
            fill->SetVector("_TileSize", tileSize);
            fill->SetBuffer("_SplineSamples", &sampleBuffer);
            // Without groups the buffer holds one unwritten element that must not be read as a
            // box; a null buffer makes the fill pass copy its source through.
            fill->SetBuffer("_SplineSampleGroups", groups_.empty() ? nullptr : &groupBuffer);
            fill->Keywords().Assign(keywords);
            gpu.Blit(fillSrc, *fillDst, *fill);
            // The same material now runs its edge branch, which keeps the smaller distance of
            // edgeSrc and the fill result. It must follow the fill blit, whose target it reads as
            // "_Prev".
            keywords.emplace_back("_EDGES");
            fill->Keywords().Assign(keywords);
            fill->SetTexture("_Prev", fillDst);
            gpu.Blit(edgeSrc, *edgeDst, *fill);
            // Both buffers are locals of this iteration, so the material has to let go of them
            // before they are destroyed.
            fill->SetBuffer("_SplineSamples", nullptr);
            fill->SetBuffer("_SplineSampleGroups", nullptr);
            curveBuffer.reset();
            lengthBuffer.reset();
            widthBuffer.reset();
            // The newest results become the next spline's sources. This is also why the final blit
            // reads edgeSrc and not edgeDst.
            std::swap(fillSrc, fillDst);
            std::swap(edgeSrc, edgeDst);
        }
    }
    // Also brings the result from the work size to sdfRes where the two differ.
    gpu.Blit(*edgeSrc, *splineSDF);
    gpu.SetActive(nullptr);
    for (RenderTexture* t : {e1, e2, f1, f2}) gpu.ReleaseTemporary(t);
}

// Compacts samples_ in place; kept never passes i, so no sample is overwritten before it is read.
// stepsPerCurve must be at least 1, as it is a divisor.
void SplineRenderer::MergeCloseSamples(float spacing, int stepsPerCurve) {
    // Steps far below a texel change no texel's nearest distance by more than the chord error
    // (spacing² / 8r on a bend of radius r), but cost a segment each: keep a sample once it
    // lies `spacing` from the last one kept, and always the knots and the last sample.
    if (samples_.size() < 3 || spacing <= 0.0f) return;
    std::size_t kept = 1;
    for (std::size_t i = 1; i + 1 < samples_.size(); ++i) {
        // Measuring from the last kept sample lets short steps add up. With a spacing of 1 m and
        // samples at 0, 0.4, 0.8, 1.2 and 1.6 on one curve, 0 and 1.2 stay, and 1.6 is added as
        // the end.
        const Sample& last = samples_[kept - 1];
        const float dx = samples_[i].x - last.x, dz = samples_[i].z - last.z;
        const bool knot = i % static_cast<std::size_t>(stepsPerCurve) == 0;
        if (knot || dx * dx + dz * dz >= spacing * spacing) samples_[kept++] = samples_[i];
    }
    // Kept however close it lies, since dropping it would shorten the line or open a closed
    // outline.
    samples_[kept++] = samples_.back();
    samples_.resize(kept);
}

// Frees only the field; lastMaxSDF and renderCount keep their values. Calling it again does
// nothing.
void SplineRenderer::Dispose() {
    splineSDF.reset();
}

}  // namespace rivlo
