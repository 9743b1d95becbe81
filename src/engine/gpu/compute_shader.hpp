#pragma once
// A compute shader: named kernels written in C++, each with a fixed thread-group size. A
// dispatch of (gx, gy, gz) groups runs the kernel once for every thread id in
// [0, gx*tx) x [0, gy*ty) x [0, gz*tz), threads in parallel. Kernels bound to textures write
// them directly (each store quantised); a kernel must not let two threads write one texel or
// read a texel another thread writes, so results do not depend on the thread count.
// Textures and buffers are bound per kernel; numbers and keywords are shared by all kernels.
#include <functional>
#include <string>
#include <vector>

#include "engine/gpu/keyword_set.hpp"
#include "engine/gpu/property_block.hpp"

namespace engine {

struct ThreadGroupSize {
    int x = 1, y = 1, z = 1;
    bool operator==(const ThreadGroupSize&) const = default;
};
struct ThreadId {
    int x = 0, y = 0, z = 0;
};

class ComputeShader;

class ComputeContext {
public:
    ComputeContext(const ComputeShader& shader, int kernel, const PropertyBlock& globals, ThreadGroupSize groups)
        : shader_(shader), kernel_(kernel), globals_(globals), groups_(groups) {}

    const ComputeShader& Shader() const { return shader_; }
    int Kernel() const { return kernel_; }
    ThreadGroupSize Groups() const { return groups_; }
    bool IsKeywordEnabled(std::string_view keyword) const;
    float Float(PropertyId id) const;
    int Int(PropertyId id) const;
    Vector4 Vector(PropertyId id) const;
    Matrix4x4 Matrix(PropertyId id) const;
    const std::vector<float>* FloatArray(PropertyId id) const;
    const std::vector<Vector4>* VectorArray(PropertyId id) const;
    // The kernel's binding, else a global; null means "none".
    Texture* Tex(PropertyId id) const;
    GraphicsBuffer* Buffer(PropertyId id) const;

private:
    const ComputeShader& shader_;
    int kernel_;
    const PropertyBlock& globals_;
    ThreadGroupSize groups_;
};

using KernelFunction = std::function<void(const ComputeContext&, ThreadId id)>;
// The same kernel over a span of threads x0 .. x1 - 1 of one row (y, z), so that it looks its
// bindings up once per span rather than once per thread. Each thread's work must stay what
// `run` would do for it.
using KernelRowFunction = std::function<void(const ComputeContext&, int y, int z, int x0, int x1)>;

struct ComputeKernel {
    std::string name;
    ThreadGroupSize threads;
    KernelFunction run;
    KernelRowFunction runRow = {};  // optional; the device prefers it over `run`
};

class ComputeShader {
public:
    ComputeShader(std::string name, std::vector<ComputeKernel> kernels);
    ComputeShader(const ComputeShader&) = delete;
    ComputeShader& operator=(const ComputeShader&) = delete;

    const std::string& Name() const { return name_; }
    int KernelCount() const { return static_cast<int>(kernels_.size()); }
    // Index of the kernel with this name, or -1.
    int FindKernel(std::string_view name) const;
    bool HasKernel(std::string_view name) const { return FindKernel(name) >= 0; }
    bool IsValidKernel(int kernel) const { return kernel >= 0 && kernel < KernelCount(); }
    const ComputeKernel& KernelAt(int kernel) const { return kernels_[static_cast<std::size_t>(kernel)]; }
    ThreadGroupSize KernelThreadGroupSize(int kernel) const { return KernelAt(kernel).threads; }

    // Per-kernel bindings; false for an unknown kernel.
    bool SetTexture(int kernel, std::string_view name, Texture* texture);
    bool SetBuffer(int kernel, std::string_view name, GraphicsBuffer* buffer);
    const PropertyBlock& Bindings(int kernel) const { return bindings_[static_cast<std::size_t>(kernel)]; }

    // Numbers shared by all kernels.
    PropertyBlock& Values() { return values_; }
    const PropertyBlock& Values() const { return values_; }
    bool SetFloat(std::string_view name, float v) { return values_.SetFloat(name, v); }
    bool SetInt(std::string_view name, int v) { return values_.SetInt(name, v); }
    bool SetVector(std::string_view name, Vector4 v) { return values_.SetVector(name, v); }
    bool SetMatrix(std::string_view name, const Matrix4x4& v) { return values_.SetMatrix(name, v); }
    bool SetFloats(std::string_view name, std::span<const float> v) { return values_.SetFloatArray(name, v); }
    bool SetVectorArray(std::string_view name, std::span<const Vector4> v) { return values_.SetVectorArray(name, v); }

    KeywordSet& Keywords() { return keywords_; }
    const KeywordSet& Keywords() const { return keywords_; }
    void EnableKeyword(std::string_view k) { keywords_.Enable(k); }
    void DisableKeyword(std::string_view k) { keywords_.Disable(k); }
    bool IsKeywordEnabled(std::string_view k) const { return keywords_.IsEnabled(k); }

private:
    std::string name_;
    std::vector<ComputeKernel> kernels_;
    std::vector<PropertyBlock> bindings_;
    PropertyBlock values_;
    KeywordSet keywords_;
};

}  // namespace engine
