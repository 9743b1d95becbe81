#pragma once
// The shaders and compute shaders a device knows, registered in C++ under their quoted names.
// Each device owns its own library: there is no process-wide registry.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gpu/compute_shader.hpp"
#include "engine/gpu/shader.hpp"

namespace engine {

class ShaderLibrary {
public:
    // False (nothing replaced) when the name is taken.
    bool Register(std::string name, std::vector<ShaderPass> passes);
    bool RegisterCompute(std::string name, std::vector<ComputeKernel> kernels);

    // Null when no shader has this name.
    const Shader* Find(std::string_view name) const;
    // The device's one instance of the compute shader (its values are shared by every user,
    // as with a loaded asset); null when unknown.
    ComputeShader* LoadCompute(std::string_view name) const;

    std::vector<std::string> ShaderNames() const;

private:
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders_;
    std::map<std::string, std::unique_ptr<ComputeShader>, std::less<>> compute_;
};

}  // namespace engine
