/*
 * Carries out GPU-style work on the CPU, spreading the rows of passes, converting blits and
 * kernels over executor_. An operation checks its arguments, adds a trace entry when the log is
 * on, and then does the work; a refusal goes through Fail, which stores the message. Shader blits
 * write floats into staging_ first and then store them row by row in the targets. Since staging_
 * is shared by the whole device, a pass must not start another shader blit on the same device.
 * Readbacks are passed on to readbacks_, and errors found at the request are recorded here as
 * well.
 */
#include "engine/gpu/gpu_device.hpp"

#include <algorithm>
#include <climits>

#include "engine/gpu/sampler.hpp"

namespace engine {

namespace {

// The GPU's per-dimension limit on thread groups in one dispatch.
constexpr int kMaxGroupsPerDimension = 65535;

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Subtracts instead of adding x and width, whose sum could overflow; the earlier tests make the
// subtraction harmless. A region 16 wide in a texture 64 wide may start at x = 48 at most. Empty
// regions pass, even at the far edge.
bool RegionInside(RectInt r, int w, int h) {
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x <= w - r.width && r.y <= h - r.height;
}

}  // namespace

GpuDevice::GpuDevice(int maxThreads) : executor_(maxThreads) {}

// Returns false so that a caller can end with it in one statement. The operations here do not
// clear the message when they succeed, so go by the return value and not by the message.
bool GpuDevice::Fail(std::string message) {
    lastError_ = std::move(message);
    return false;
}

// Null when no shader has this name; lastError_ then says which one was asked for.
std::unique_ptr<Material> GpuDevice::CreateMaterial(std::string_view shaderName) {
    const Shader* s = shaders_.Find(shaderName);
    if (!s) {
        Fail("no shader named " + Quoted(shaderName));
        return nullptr;
    }
    return std::make_unique<Material>(*s, std::string(shaderName));
}

bool GpuDevice::ReleaseTemporary(RenderTexture* t) {
    if (pool_.ReleaseTemporary(t)) return true;
    return Fail("release of a texture that is not a temporary in use" + (t ? " (" + Quoted(t->Name()) + ")" : std::string()));
}

// The texture is not entered in pool_: the caller owns it and ends it by dropping the pointer, not
// through ReleaseTemporary.
std::unique_ptr<RenderTexture> GpuDevice::CreateRenderTexture(const TextureDesc& desc, std::string name) const {
    return std::make_unique<RenderTexture>(desc, std::move(name));
}

std::unique_ptr<Texture2D> GpuDevice::CreateTexture2D(const TextureDesc& desc, std::string name) const {
    return std::make_unique<Texture2D>(desc, std::move(name));
}

bool GpuDevice::Blit(const Texture* source, Texture& target, const Material& material, int pass) {
    // An array of one sends the single target through the same checks and loop as several; it need
    // only live for the call.
    Texture* targets[1] = {&target};
    return Blit(source, std::span<Texture* const>(targets), material, pass);
}

bool GpuDevice::Blit(const Texture* source, std::initializer_list<Texture*> targets, const Material& material, int pass) {
    return Blit(source, std::span<Texture* const>(targets.begin(), targets.size()), material, pass);
}

bool GpuDevice::Blit(const Texture* source, std::span<Texture* const> targets, const Material& material, int pass) {
    const Shader& shader = material.GetShader();
    // Messages are built only on failure: a steady frame of blits allocates nothing.
    const auto where = [&] { return Quoted(shader.Name()) + " pass " + std::to_string(pass); };
    if (targets.empty() || targets.size() > static_cast<std::size_t>(kMaxColorTargets))
        return Fail(where() + ": " + std::to_string(targets.size()) + " targets (1 to 3 allowed)");
    if (pass < 0 || pass >= shader.PassCount())
        return Fail(where() + ": the shader has " + std::to_string(shader.PassCount()) + " passes");
    std::array<TextureDesc, kMaxColorTargets> descs{};
    // All targets are checked before any texel is written, so a refused blit changes nothing. Rows
    // run in parallel, so a pass that read a texture it also writes would get results that depend
    // on timing.
    for (std::size_t k = 0; k < targets.size(); ++k) {
        if (!targets[k]) return Fail(where() + ": target " + std::to_string(k) + " is none");
        // A null source cannot match here, since null targets were refused just above.
        if (targets[k] == source) return Fail(where() + ": the source is also a target");
        if (material.HoldsTexture(targets[k])) return Fail(where() + ": a target is also bound in the material");
        for (std::size_t j = 0; j < k; ++j)
            if (targets[j] == targets[k]) return Fail(where() + ": a target is bound twice");
        descs[k] = targets[k]->Desc();
        // The pass runs once per row for all targets together, so they must share one width and
        // height. Formats and channel counts may differ.
        if (descs[k].width != descs[0].width || descs[k].height != descs[0].height)
            return Fail(where() + ": targets differ in size (" + Describe(descs[0]) + ", " + Describe(descs[k]) + ")");
    }
    const int count = static_cast<int>(targets.size());
    const int w = descs[0].width;
    const int h = descs[0].height;
    std::array<int, kMaxColorTargets> channels{};
    for (int k = 0; k < count; ++k) {
        channels[static_cast<std::size_t>(k)] = targets[static_cast<std::size_t>(k)]->Channels();
        std::vector<float>& buf = staging_[static_cast<std::size_t>(k)];
        // Counted in floats, not bytes: 64x32 texels of 4 channels need 8192. The buffers only
        // grow, so a smaller blit reuses what a larger one left behind.
        const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(channels[static_cast<std::size_t>(k)]);
        if (buf.size() < need) buf.resize(need);
    }

    // Add tests this too, but testing here saves building the entry's strings and lists while the
    // log is off.
    if (trace_.Enabled()) {
        TraceEntry e;
        // A shader blit without a source is logged as a draw.
        e.op = source ? GpuOp::Blit : GpuOp::Draw;
        e.shader = shader.Name();
        e.pass = pass;
        e.keywords = material.Keywords().Keywords();
        if (source) e.source = source->Desc();
        e.targets.assign(descs.begin(), descs.begin() + count);
        trace_.Add(std::move(e));
    }

    const PassContext ctx(material, globals_, source, std::span<const TextureDesc>(descs.data(), static_cast<std::size_t>(count)), pass);
    const PassFunction& run = shader.Pass(pass).run;
    // Each row uses only its own slice of staging_ and its own row of the targets, so ranges of
    // rows can run at once without locks.
    executor_.For(h, 1, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            PassRow row;
            row.y = y;
            row.width = w;
            row.height = h;
            row.targetCount = count;
            for (int k = 0; k < count; ++k) {
                const auto ku = static_cast<std::size_t>(k);
                const std::size_t rowFloats = static_cast<std::size_t>(w) * static_cast<std::size_t>(channels[ku]);
                // Rows lie end to end: with 64 texels of 4 channels, row 2 starts at float 512.
                row.out[ku] = staging_[ku].data() + static_cast<std::size_t>(y) * rowFloats;
                row.channels[ku] = channels[ku];
                // The buffer still holds floats from earlier blits; without this, a texel the pass
                // skips would take one of those.
                std::fill(row.out[ku], row.out[ku] + rowFloats, 0.0f);  // unwritten texels store 0
            }
            // A pass without a function still stores its rows, which leaves the targets at zero.
            if (run) run(ctx, row);
            for (int k = 0; k < count; ++k) targets[static_cast<std::size_t>(k)]->StoreRow(y, row.out[static_cast<std::size_t>(k)]);
        }
    });
    // Must wait until the loop over the rows has ended, as the mips are made from the finished
    // texels.
    for (int k = 0; k < count; ++k) targets[static_cast<std::size_t>(k)]->GenerateMips();
    return true;
}

// Copies without a shader, in one of three ways: equal size and format copies texels as they are,
// equal size alone converts texel by texel, and differing sizes sample the source at the centre of
// each target texel.
bool GpuDevice::Blit(const Texture& source, Texture& target) {
    if (&source == &target) return Fail("plain blit: the source is also the target");
    if (trace_.Enabled()) {
        TraceEntry e;
        e.op = GpuOp::Blit;
        e.source = source.Desc();
        e.targets = {target.Desc()};
        trace_.Add(std::move(e));
    }
    const int w = target.Width();
    const int h = target.Height();
    const bool sameSize = source.Width() == w && source.Height() == h;
    if (sameSize && source.Format() == target.Format()) {
        // Texels of one format copy as they are (decoding and encoding again changes nothing).
        target.CopyRegionFrom(source, 0, 0, w, h, 0, 0);
        target.GenerateMips();
        return true;
    }
    executor_.For(h, 1, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x)
                target.Store(x, y, sameSize ? source.Load(x, y) : Sample(source, TexelCentreUv(x, y, w, h)));
    });
    target.GenerateMips();
    return true;
}

// Has no failing case, so the result is true for every target.
bool GpuDevice::Clear(Texture& target, Color c) {
    if (trace_.Enabled()) {
        TraceEntry e;
        e.op = GpuOp::Clear;
        e.targets = {target.Desc()};
        trace_.Add(std::move(e));
    }
    target.Fill(Vector4{c.r, c.g, c.b, c.a});
    return true;
}

bool GpuDevice::CopyTexture(const Texture& source, RectInt region, Texture& target, int targetX, int targetY) {
    const auto what = [&] { return "copy " + Quoted(source.Name()) + " -> " + Quoted(target.Name()); };
    // Texels are moved without conversion, so the formats must match. ReadPixels goes through Load
    // and Store and has no such rule.
    if (source.Format() != target.Format())
        return Fail(what() + ": formats differ (" + std::string(FormatName(source.Format())) + ", " +
                    std::string(FormatName(target.Format())) + ")");
    if (!RegionInside(region, source.Width(), source.Height()))
        return Fail(what() + ": the region leaves the source");
    // Nothing is clipped: a region 16 wide placed at x = 56 in a target 64 wide is refused,
    // because 48 is the last start that fits.
    if (!RegionInside(RectInt{targetX, targetY, region.width, region.height}, target.Width(), target.Height()))
        return Fail(what() + ": the region leaves the target");
    if (trace_.Enabled()) {
        TraceEntry e;
        e.op = GpuOp::Copy;
        e.source = source.Desc();
        e.targets = {target.Desc()};
        e.region = region;
        e.destOffset = {targetX, targetY};
        trace_.Add(std::move(e));
    }
    target.CopyRegionFrom(source, region.x, region.y, region.width, region.height, targetX, targetY);
    target.GenerateMips();
    return true;
}

bool GpuDevice::CopyTexture(const Texture& source, Texture& target) {
    if (source.Width() != target.Width() || source.Height() != target.Height())
        return Fail("copy " + Quoted(source.Name()) + " -> " + Quoted(target.Name()) + ": sizes differ");
    // The region form checks the formats and writes the log entry, so neither is done here.
    return CopyTexture(source, RectInt{0, 0, source.Width(), source.Height()}, target, 0, 0);
}

bool GpuDevice::Dispatch(ComputeShader& shader, int kernel, int gx, int gy, int gz) {
    const auto where = [&] { return Quoted(shader.Name()); };
    if (!shader.IsValidKernel(kernel)) return Fail(where() + ": no kernel " + std::to_string(kernel));
    const ComputeKernel& k = shader.KernelAt(kernel);
    // A count of 0 is allowed and makes the dispatch do nothing.
    if (gx < 0 || gy < 0 || gz < 0 || gx > kMaxGroupsPerDimension || gy > kMaxGroupsPerDimension || gz > kMaxGroupsPerDimension)
        return Fail(where() + " kernel " + Quoted(k.name) + ": group counts must be 0 to 65535");
    const ThreadGroupSize groups{gx, gy, gz};
    if (trace_.Enabled()) {
        TraceEntry e;
        e.op = GpuOp::Dispatch;
        e.shader = shader.Name();
        e.kernel = k.name;
        e.keywords = shader.Keywords().Keywords();
        e.groups = groups;
        e.threads = k.threads;
        trace_.Add(std::move(e));
    }
    // Widened before multiplying, since a group count times a group size can exceed an int.
    const std::int64_t nx = static_cast<std::int64_t>(gx) * k.threads.x;
    const std::int64_t ny = static_cast<std::int64_t>(gy) * k.threads.y;
    const std::int64_t nz = static_cast<std::int64_t>(gz) * k.threads.z;
    // An empty dispatch, or a kernel without code, succeeds without running anything, but its log
    // entry has been written by now.
    if (nx == 0 || ny == 0 || nz == 0 || (!k.run && !k.runRow)) return true;
    // The product of ny and nz is tested last, when both are known to fit an int, so it cannot
    // overflow 64 bits. With 65535 each it is about 4.29 billion and is refused, because rows are
    // counted in an int.
    if (nx > INT_MAX || ny > INT_MAX || nz > INT_MAX || ny * nz > INT_MAX)
        return Fail(where() + " kernel " + Quoted(k.name) + ": too many threads");
    const ComputeContext ctx(shader, kernel, globals_, groups);
    const int rows = static_cast<int>(ny * nz);
    const int width = static_cast<int>(nx);
    // One stretch of a row. The row function takes it in one call; otherwise `run` is called for
    // each x in rising order.
    const auto span = [&](int y, int z, int x0, int x1) {
        if (k.runRow) return k.runRow(ctx, y, z, x0, x1);
        for (int x = x0; x < x1; ++x) k.run(ctx, ThreadId{x, y, z});
    };
    // Whole rows are shared out when there are enough for every thread, or when rows are too short
    // to be worth cutting. With 8 threads, 16 rows go this way whatever their width, while a
    // single row of 4096 is split below.
    if (rows >= executor_.ThreadCount() || width < 1024) {
        // Rows of threads (fixed y and z) in parallel.
        executor_.For(rows, 1, [&](int r0, int r1) {
            // Row numbers count y first and then z: with ny = 8, row 19 is y = 3, z = 2.
            for (int r = r0; r < r1; ++r) span(static_cast<int>(r % ny), static_cast<int>(r / ny), 0, width);
        });
    } else {
        // Few long rows (1-D dispatches): split each row.
        for (int r = 0; r < rows; ++r) {
            const int y = static_cast<int>(r % ny);
            const int z = static_cast<int>(r / ny);
            executor_.For(width, 256, [&](int x0, int x1) { span(y, z, x0, x1); });
        }
    }
    return true;
}

// Used by the texture reads; `op` tells a request from a read that finishes within the call.
// Without a region, the entry's line has no region part.
void GpuDevice::TraceReadback(GpuOp op, const TextureDesc& d, std::optional<RectInt> region) {
    if (!trace_.Enabled()) return;
    TraceEntry e;
    e.op = op;
    e.source = d;
    e.region = region;
    trace_.Add(std::move(e));
}

ReadbackHandle GpuDevice::RequestReadback(const Texture& t, AsyncReadback::Callback cb) {
    // The whole texture is asked for, so there is no region that could leave it and no error check
    // as in the form below.
    TraceReadback(GpuOp::Readback, t.Desc(), std::nullopt);
    return readbacks_.Request(t, std::nullopt, std::move(cb));
}

ReadbackHandle GpuDevice::RequestReadback(const Texture& t, RectInt region, AsyncReadback::Callback cb) {
    TraceReadback(GpuOp::Readback, t.Desc(), region);
    ReadbackHandle r = readbacks_.Request(t, region, std::move(cb));
    // The handle is returned even when the request failed, so a caller can see the error there as
    // well as in the device's message.
    if (r->HasError()) Fail("readback of " + Quoted(t.Name()) + ": the region leaves the texture");
    return r;
}

void GpuDevice::TraceBufferReadback(const GraphicsBuffer& b) {
    if (!trace_.Enabled()) return;
    TraceEntry e;
    e.op = GpuOp::Readback;
    e.shader.clear();
    // A buffer has no texture descriptor, so its length is logged as a region one row high: 100
    // elements print as (0,0,100,1).
    e.region = RectInt{0, 0, b.Count(), 1};
    trace_.Add(std::move(e));
}

ReadbackHandle GpuDevice::RequestReadback(const GraphicsBuffer& b, AsyncReadback::Callback cb) {
    TraceBufferReadback(b);
    return readbacks_.Request(b, std::move(cb));
}

ReadbackHandle GpuDevice::RequestInto(std::span<std::byte> output, const Texture& t, std::optional<RectInt> region,
                                      AsyncReadback::Callback cb) {
    // `output` is only a view: the caller keeps owning the array, which must last as long as the
    // request may write to it.
    TraceReadback(GpuOp::Readback, t.Desc(), region);
    ReadbackHandle r = readbacks_.Request(t, region, output, std::move(cb));
    if (r->HasError())
        Fail("readback of " + Quoted(t.Name()) + " into a native array of " + std::to_string(output.size()) +
             " bytes: the region leaves the texture or its bytes do not fit the array");
    return r;
}

ReadbackHandle GpuDevice::RequestInto(std::span<std::byte> output, const GraphicsBuffer& b, AsyncReadback::Callback cb) {
    TraceBufferReadback(b);
    ReadbackHandle r = readbacks_.Request(b, output, std::move(cb));
    // A buffer is read whole, so size is the only cause the message names, unlike for textures
    // above.
    if (r->HasError())
        Fail("readback of a buffer into a native array of " + std::to_string(output.size()) +
             " bytes: the buffer's bytes do not fit the array");
    return r;
}

ReadbackHandle GpuDevice::ReadNow(const Texture& t, AsyncReadback::Callback cb) {
    TraceReadback(GpuOp::ReadSync, t.Desc(), std::nullopt);
    ReadbackHandle r = readbacks_.Request(t, std::nullopt, std::move(cb));
    // The same kind of request as RequestReadback makes, but waited for here, so the caller gets a
    // handle that needs no later polling.
    r->WaitForCompletion();
    return r;
}

bool GpuDevice::ReadPixels(const Texture& source, RectInt region, Texture& target, int targetX, int targetY) {
    const auto what = [&] { return "read " + Quoted(source.Name()) + " -> " + Quoted(target.Name()); };
    // Both rectangles are checked before logging and writing, so a refused read leaves no entry
    // and no changed texel.
    if (!RegionInside(region, source.Width(), source.Height())) return Fail(what() + ": the region leaves the source");
    if (!RegionInside(RectInt{targetX, targetY, region.width, region.height}, target.Width(), target.Height()))
        return Fail(what() + ": the region leaves the target");
    TraceReadback(GpuOp::ReadSync, source.Desc(), region);
    // Both sides are offset by the same x and y: with the region at (10, 4) and the target
    // position (2, 0), target texel (3, 0) takes source texel (11, 4).
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            target.Store(targetX + x, targetY + y, source.Load(region.x + x, region.y + y));
    target.GenerateMips();
    return true;
}

}  // namespace engine
