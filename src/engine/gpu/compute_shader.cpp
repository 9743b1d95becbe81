/*
 * Keeps the bindings of each kernel and resolves names for a kernel while it runs. Numbers are
 * looked up in the block shared by the shader's kernels, textures and buffers in the block of the
 * running kernel, and whatever is not found there comes from the globals. The context holds
 * references to the shader and the globals, so both must outlive it.
 */
#include "engine/gpu/compute_shader.hpp"

#include <algorithm>
#include <utility>

namespace engine {

// bindings_ is sized from kernels_ because the parameter has been moved from by then; this needs
// kernels_ declared before bindings_.
ComputeShader::ComputeShader(std::string name, std::vector<ComputeKernel> kernels)
    : name_(std::move(name)), kernels_(std::move(kernels)), bindings_(kernels_.size()) {
    // A group size of (8, 0, 1) becomes (8, 1, 1), so no group is left without threads.
    for (ComputeKernel& k : kernels_) {
        k.threads.x = std::max(1, k.threads.x);
        k.threads.y = std::max(1, k.threads.y);
        k.threads.z = std::max(1, k.threads.z);
    }
}

int ComputeShader::FindKernel(std::string_view name) const {
    // With duplicate names the first kernel wins.
    for (std::size_t i = 0; i < kernels_.size(); ++i)
        if (kernels_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool ComputeShader::SetTexture(int kernel, std::string_view name, Texture* texture) {
    // The range check must come first: it keeps the -1 of a failed FindKernel from being used as
    // an index.
    return IsValidKernel(kernel) && bindings_[static_cast<std::size_t>(kernel)].SetTexture(name, texture);
}

bool ComputeShader::SetBuffer(int kernel, std::string_view name, GraphicsBuffer* buffer) {
    return IsValidKernel(kernel) && bindings_[static_cast<std::size_t>(kernel)].SetBuffer(name, buffer);
}

bool ComputeContext::IsKeywordEnabled(std::string_view keyword) const { return shader_.IsKeywordEnabled(keyword); }

float ComputeContext::Float(PropertyId id) const {
    // Testing the pointer and not the value lets a 0 set on the shader still hide the global.
    const float* v = shader_.Values().FindFloat(id);
    return v ? *v : globals_.GetFloat(id);
}

int ComputeContext::Int(PropertyId id) const {
    const int* v = shader_.Values().FindInt(id);
    return v ? *v : globals_.GetInt(id);
}

Vector4 ComputeContext::Vector(PropertyId id) const {
    const Vector4* v = shader_.Values().FindVector(id);
    return v ? *v : globals_.GetVector(id);
}

Matrix4x4 ComputeContext::Matrix(PropertyId id) const {
    const Matrix4x4* v = shader_.Values().FindMatrix(id);
    return v ? *v : globals_.GetMatrix(id);
}

const std::vector<float>* ComputeContext::FloatArray(PropertyId id) const {
    const auto* v = shader_.Values().FindFloatArray(id);
    return v ? v : globals_.FindFloatArray(id);
}

const std::vector<Vector4>* ComputeContext::VectorArray(PropertyId id) const {
    const auto* v = shader_.Values().FindVectorArray(id);
    return v ? v : globals_.FindVectorArray(id);
}

Texture* ComputeContext::Tex(PropertyId id) const {
    Texture* const* v = shader_.Bindings(kernel_).FindTexture(id);
    // If the binding found holds null, null is returned and the global is not asked.
    return v ? *v : globals_.GetTexture(id);
}

GraphicsBuffer* ComputeContext::Buffer(PropertyId id) const {
    GraphicsBuffer* const* v = shader_.Bindings(kernel_).FindBuffer(id);
    return v ? *v : globals_.GetBuffer(id);
}

}  // namespace engine
