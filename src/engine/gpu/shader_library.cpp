/*
 * Keeps graphics and compute shaders in two separate maps, so one name may exist in both; the
 * library owns the objects and hands out plain pointers to them.
 */
#include "engine/gpu/shader_library.hpp"

namespace engine {

bool ShaderLibrary::Register(std::string name, std::vector<ShaderPass> passes) {
    if (name.empty() || shaders_.count(name)) return false;
    // The name is copied here because it is still needed as the map key on the next line.
    auto shader = std::make_unique<Shader>(name, std::move(passes));
    shaders_.emplace(std::move(name), std::move(shader));
    return true;
}

bool ShaderLibrary::RegisterCompute(std::string name, std::vector<ComputeKernel> kernels) {
    if (name.empty() || compute_.count(name)) return false;
    auto shader = std::make_unique<ComputeShader>(name, std::move(kernels));
    compute_.emplace(std::move(name), std::move(shader));
    return true;
}

const Shader* ShaderLibrary::Find(std::string_view name) const {
    // std::less<> lets the string_view be compared directly, without building a std::string.
    auto it = shaders_.find(name);
    return it == shaders_.end() ? nullptr : it->second.get();
}

ComputeShader* ShaderLibrary::LoadCompute(std::string_view name) const {
    auto it = compute_.find(name);
    return it == compute_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ShaderLibrary::ShaderNames() const {
    std::vector<std::string> names;
    // The map is ordered, so names come out sorted.
    for (const auto& [n, s] : shaders_) names.push_back(n);
    return names;
}

}  // namespace engine
