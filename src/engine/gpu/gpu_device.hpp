#pragma once
// The GPU stand-in: one object that owns the shader library, the temporary texture pool, the
// global shader values, the readback queue, the command trace and the worker threads, and
// executes blits, draws, clears, copies and compute dispatches on the CPU. It is used from the
// main thread; the world calls CompleteFrame once at the end of every frame.
//
// Every operation checks its arguments first: on a fault it changes nothing, records the
// problem in LastError() and returns false (or a null handle).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/gpu/command_trace.hpp"
#include "engine/gpu/compute_shader.hpp"
#include "engine/gpu/graphics_buffer.hpp"
#include "engine/gpu/material.hpp"
#include "engine/gpu/parallel_executor.hpp"
#include "engine/gpu/readback.hpp"
#include "engine/gpu/render_texture.hpp"
#include "engine/gpu/render_texture_pool.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/shader_library.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "engine/jobs/native_array.hpp"

namespace engine {

class GpuDevice {
public:
    // maxThreads 0 = every hardware thread.
    explicit GpuDevice(int maxThreads = 0);
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    // --- shaders and materials
    ShaderLibrary& Shaders() { return shaders_; }
    const Shader* FindShader(std::string_view name) const { return shaders_.Find(name); }
    ComputeShader* LoadComputeShader(std::string_view name) const { return shaders_.LoadCompute(name); }
    // Null (with LastError) when no shader has this name.
    std::unique_ptr<Material> CreateMaterial(std::string_view shaderName);

    // --- textures
    RenderTexturePool& Pool() { return pool_; }
    RenderTexture* GetTemporary(const TextureDesc& desc, std::string_view name = {}) { return pool_.GetTemporary(desc, name); }
    bool ReleaseTemporary(RenderTexture* t);
    std::unique_ptr<RenderTexture> CreateRenderTexture(const TextureDesc& desc, std::string name = {}) const;
    std::unique_ptr<Texture2D> CreateTexture2D(const TextureDesc& desc, std::string name = {}) const;
    // The render texture that target-less operations (tile copies) read from.
    void SetActive(Texture* t) { active_ = t; }
    Texture* Active() const { return active_; }

    // --- global shader values, read by every pass and kernel that its own values leave unset
    PropertyBlock& Globals() { return globals_; }
    const PropertyBlock& Globals() const { return globals_; }

    // --- passes
    // Runs `pass` of the material's shader over every texel of the targets (1 to 3 targets of
    // one size, MRT), with `source` bound as "_MainTex" (a blit) or nothing bound (a draw).
    bool Blit(const Texture* source, Texture& target, const Material& material, int pass = 0);
    bool Blit(const Texture* source, std::span<Texture* const> targets, const Material& material, int pass = 0);
    bool Blit(const Texture* source, std::initializer_list<Texture*> targets, const Material& material, int pass = 0);
    bool Draw(Texture& target, const Material& material, int pass = 0) { return Blit(nullptr, target, material, pass); }
    bool Draw(std::initializer_list<Texture*> targets, const Material& material, int pass = 0) {
        return Blit(nullptr, targets, material, pass);
    }
    // Without a material: an exact texel transfer (converted through floats) between equal
    // sizes, else a rescale sampled with the source's filter and wrap mode at target centres.
    bool Blit(const Texture& source, Texture& target);
    // Colour clear of every texel (quantised once).
    bool Clear(Texture& target, Color colour);
    // Exact copy of a region at mip 0, no filtering or conversion: formats must match and the
    // region must fit in both textures.
    bool CopyTexture(const Texture& source, RectInt region, Texture& target, int targetX, int targetY);
    bool CopyTexture(const Texture& source, Texture& target);

    // --- compute
    bool Dispatch(ComputeShader& shader, int kernel, int groupsX, int groupsY, int groupsZ);

    // --- readbacks
    void SetReadbackLatency(int frames) { readbacks_.SetLatency(frames); }
    int ReadbackLatency() const { return readbacks_.Latency(); }
    ReadbackHandle RequestReadback(const Texture& t, AsyncReadback::Callback cb = {});
    ReadbackHandle RequestReadback(const Texture& t, RectInt region, AsyncReadback::Callback cb = {});
    ReadbackHandle RequestReadback(const GraphicsBuffer& b, AsyncReadback::Callback cb = {});
    // Readbacks into a native array (for jobs that read the results): at delivery the bytes, in
    // the layout of the texture's format or the buffer's elements, are copied into `output`
    // before the callback runs. The array must hold exactly those bytes (otherwise the request
    // completes with an error and LastError says so) and stay allocated until it is done.
    template <class T>
    ReadbackHandle RequestReadbackIntoNativeArray(NativeArray<T>& output, const Texture& t,
                                                  AsyncReadback::Callback cb = {}) {
        return RequestInto(std::as_writable_bytes(output.AsSpan()), t, std::nullopt, std::move(cb));
    }
    template <class T>
    ReadbackHandle RequestReadbackIntoNativeArray(NativeArray<T>& output, const Texture& t, RectInt region,
                                                  AsyncReadback::Callback cb = {}) {
        return RequestInto(std::as_writable_bytes(output.AsSpan()), t, region, std::move(cb));
    }
    template <class T>
    ReadbackHandle RequestReadbackIntoNativeArray(NativeArray<T>& output, const GraphicsBuffer& b,
                                                  AsyncReadback::Callback cb = {}) {
        return RequestInto(std::as_writable_bytes(output.AsSpan()), b, std::move(cb));
    }
    // A readback that is done on return (the callback has run).
    ReadbackHandle ReadNow(const Texture& t, AsyncReadback::Callback cb = {});
    // Synchronous read of a region into another texture at (x, y), converted through floats.
    bool ReadPixels(const Texture& source, RectInt region, Texture& target, int targetX, int targetY);
    int PendingReadbacks() const { return readbacks_.PendingCount(); }

    // End of a frame: delivers the readbacks that are due.
    void CompleteFrame() { readbacks_.CompleteFrame(); }
    std::int64_t FrameCount() const { return readbacks_.Frame(); }

    // --- diagnostics and threads
    CommandTrace& Trace() { return trace_; }
    const CommandTrace& Trace() const { return trace_; }
    const std::string& LastError() const { return lastError_; }
    void SetMaxThreads(int n) { executor_.SetMaxThreads(n); }
    int ThreadCount() const { return executor_.ThreadCount(); }
    const ParallelExecutor& Executor() const { return executor_; }

private:
    bool Fail(std::string message);
    ReadbackHandle RequestInto(std::span<std::byte> output, const Texture& t, std::optional<RectInt> region,
                               AsyncReadback::Callback cb);
    ReadbackHandle RequestInto(std::span<std::byte> output, const GraphicsBuffer& b, AsyncReadback::Callback cb);
    void TraceBufferReadback(const GraphicsBuffer& b);
    void TraceReadback(GpuOp op, const TextureDesc& d, std::optional<RectInt> region);

    ShaderLibrary shaders_;
    RenderTexturePool pool_;
    PropertyBlock globals_;
    ReadbackQueue readbacks_;
    CommandTrace trace_;
    ParallelExecutor executor_;
    Texture* active_ = nullptr;
    std::string lastError_;
    // Float rows of each target during a pass; grown once, reused by every pass.
    std::array<std::vector<float>, kMaxColorTargets> staging_;
};

}  // namespace engine
