#pragma once
// The UI of a world as screen-space quads, in drawing order: canvases by sortingOrder (stable),
// each canvas's elements in hierarchy order, later ones on top. Images give one quad (their
// sprite tinted by their colour, or the plain colour); text labels give one quad per glyph
// from the font atlas. A showing interstitial advert covers everything with its panel.
// Consecutive quads with the same texture share a batch. Building again
// reuses the storage, so a steady UI allocates nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"
#include "engine/ui/rect.hpp"
#include "engine/ui/text.hpp"

namespace engine {

class World;
class SceneObject;
class Canvas;
class FontAtlas;

struct UiVertex {
    float x, y;  // screen pixels, origin bottom-left
    float u, v;  // texture coordinates, v = 0 at the top of the image
    Color32 color;
    float alphaOnly;  // 1: the texture is a glyph atlas whose red channel is coverage
};

struct UiBatch {
    const std::string* sprite = nullptr;  // the Image's texture name; null: plain colour or font
    bool font = false;
    int firstVertex = 0;
    int vertexCount = 0;
};

class UiDrawList {
public:
    // `font` may be null: text is then left out.
    void Build(const World& world, const FontAtlas* font);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiBatch>& batches() const { return batches_; }
    int quadCount() const { return static_cast<int>(vertices_.size() / 6); }

private:
    void CollectCanvases(const SceneObject& object);
    void DrawTree(const SceneObject& object, const FontAtlas* font);
    void AddText(const Rect& screenRect, std::string_view text, float pixelSize, TextAnchor alignment, Color32 colour,
                 const FontAtlas& font);
    void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color32 c,
                 const std::string* sprite, bool font);

    std::vector<const Canvas*> canvases_;
    std::vector<UiVertex> vertices_;
    std::vector<UiBatch> batches_;
};

Color32 ToColor32(const Color& c);

}  // namespace engine
