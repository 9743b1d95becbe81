/*
 * Looks up and edits a material's colours, floats and textures by property name, one unsorted list
 * for each kind. Setters, getters and tests all go through FindNamed, so they agree on which entry
 * a name means. The same name can stand in two lists without a clash, and the separate color and
 * mainTexture fields are never read or written here.
 */
#include "engine/render/render_material.hpp"

#include <algorithm>

namespace engine {

namespace {
// A linear search for an exact, case-sensitive match. If a list holds a name twice, the first
// entry wins and the later one stays hidden.
template <typename T>
auto FindNamed(std::vector<T>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const T& p) { return p.name == name; });
}
template <typename T>
auto FindNamed(const std::vector<T>& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const T& p) { return p.name == name; });
}
}  // namespace

void RenderMaterial::SetColor(std::string_view property, Color value) {
    auto it = FindNamed(colors, property);
    if (it != colors.end())
        it->value = value;
    else
        colors.push_back({std::string(property), value});
}

Color RenderMaterial::GetColor(std::string_view property, Color fallback) const {
    auto it = FindNamed(colors, property);
    return it != colors.end() ? it->value : fallback;
}

bool RenderMaterial::HasColor(std::string_view property) const {
    return FindNamed(colors, property) != colors.end();
}

void RenderMaterial::SetFloat(std::string_view property, float value) {
    auto it = FindNamed(floats, property);
    if (it != floats.end())
        it->value = value;
    else
        floats.push_back({std::string(property), value});
}

float RenderMaterial::GetFloat(std::string_view property, float fallback) const {
    auto it = FindNamed(floats, property);
    return it != floats.end() ? it->value : fallback;
}

bool RenderMaterial::HasFloat(std::string_view property) const {
    return FindNamed(floats, property) != floats.end();
}

void RenderMaterial::SetTexture(std::string_view property, std::string texture) {
    auto it = FindNamed(textures, property);
    if (it != textures.end())
        it->texture = std::move(texture);
    else
        textures.push_back({std::string(property), std::move(texture)});
}

// Returns a reference to avoid a copy. The static empty string outlives the call, but a found
// entry's reference lasts only until the textures list changes.
const std::string& RenderMaterial::GetTexture(std::string_view property) const {
    static const std::string kNone;
    auto it = FindNamed(textures, property);
    return it != textures.end() ? it->texture : kNone;
}

// True also for a property whose texture is the empty string.
bool RenderMaterial::HasTexture(std::string_view property) const {
    return FindNamed(textures, property) != textures.end();
}

}  // namespace engine
