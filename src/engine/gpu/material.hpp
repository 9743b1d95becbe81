#pragma once
// A material: a shader, its property values by name or id, and a keyword set that selects the
// shader's variant. Made from a shader found in the device's shader library; the shader must
// outlive it.
#include <string>

#include "engine/gpu/keyword_set.hpp"
#include "engine/gpu/property_block.hpp"

namespace engine {

class Shader;

class Material : public PropertyBlock {
public:
    explicit Material(const Shader& shader, std::string name = {}) : shader_(&shader), name_(std::move(name)) {}

    const Shader& GetShader() const { return *shader_; }
    const std::string& Name() const { return name_; }

    KeywordSet& Keywords() { return keywords_; }
    const KeywordSet& Keywords() const { return keywords_; }
    void EnableKeyword(std::string_view k) { keywords_.Enable(k); }
    void DisableKeyword(std::string_view k) { keywords_.Disable(k); }
    bool IsKeywordEnabled(std::string_view k) const { return keywords_.IsEnabled(k); }

    // Copies the values and keywords of another material (of any shader).
    void CopyPropertiesFrom(const Material& other) {
        CopyFrom(other);
        keywords_ = other.keywords_;
    }

private:
    const Shader* shader_;
    std::string name_;
    KeywordSet keywords_;
};

}  // namespace engine
