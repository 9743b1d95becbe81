/*
 * Flattens the active canvases of a world into one array of triangle vertices and a list of
 * batches over it. Build empties the arrays, gathers the outermost canvases, sorts them and walks
 * each tree; images, glyphs and the advert panel then reach the arrays through AddQuad. Paint
 * order is simply the order of AddQuad calls, so a step moved in Build moves in depth too. Batches
 * point at the sprite strings inside the Image components, so they must be used before those
 * components change or go away.
 */
#include "engine/render/gl/ui_draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ads/ad_service.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

// Clamping comes before the narrowing cast because 1.2 would become 306 and wrap to 50 in a byte;
// 0.5 gives 127.5 and rounds to 128.
Color32 ToColor32(const Color& c) {
    const auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

namespace {

// The search starts at the parent, so a canvas on the object itself does not count, and neither
// does a disabled one above it.
bool UnderCanvas(const SceneObject& object) {
    for (const Transform* p = object.transform().parent(); p; p = p->parent())
        if (auto* c = p->sceneObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return true;
    return false;
}

// Where a label's lines start, from its alignment: horizontal 0 left, 0.5 centre, 1 right;
// vertical likewise from the top.
void AlignmentFractions(TextAnchor a, float& h, float& v) {
    // The anchors count row by row, three to a row: value 5 is column 2, row 1, giving h = 1 and v
    // = 0.5.
    const int i = static_cast<int>(a);
    h = static_cast<float>(i % 3) * 0.5f;
    v = static_cast<float>(i / 3) * 0.5f;
}

Vector2 ScreenSize(const World& world) {
    // A missing UiScreen or one with an empty side falls back to a fixed size, so the advert panel
    // keeps a usable area.
    if (const auto* screen = world.findSystem<UiScreen>(); screen && screen->size.x > 0 && screen->size.y > 0)
        return screen->size;
    return {1280, 720};
}

}  // namespace

void UiDrawList::Build(const World& world, const FontAtlas* font) {
    canvases_.clear();
    vertices_.clear();
    batches_.clear();
    for (const SceneObject* root : world.roots()) CollectCanvases(*root);
    // Insertion sort: stable and free of temporary buffers.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    for (const Canvas* c : canvases_) DrawTree(c->sceneObject(), font);
    // A showing interstitial advert covers the whole screen, above every canvas.
    if (const auto* ads = world.findSystem<AdService>(); ads && ads->showing()) {
        // On a 1280 × 720 screen the card runs from (256, 216) to (1024, 504). Without a font both
        // panels are still drawn and just the label is dropped.
        const Vector2 screen = ScreenSize(world);
        AddQuad(0, 0, screen.x, screen.y, 0, 1, 1, 0, Color32{12, 12, 20, 240}, nullptr, false);
        const Rect card{{screen.x * 0.2f, screen.y * 0.3f}, {screen.x * 0.6f, screen.y * 0.4f}};
        AddQuad(card.min.x, card.min.y, card.max().x, card.max().y, 0, 1, 1, 0, Color32{235, 235, 240, 255}, nullptr, false);
        if (font) AddText(card, "Advertisement", screen.y * 0.07f, TextAnchor::MiddleCenter, Color32{20, 20, 30, 255}, *font);
    }
}

void UiDrawList::CollectCanvases(const SceneObject& object) {
    if (!object.activeInHierarchy()) return;
    // The descent stops at the first enabled canvas. Canvases nested in it are reached by DrawTree
    // as part of its tree, so their own sortingOrder has no effect. A disabled canvas does not
    // stop the search, and canvases below it are still found.
    if (auto* c = object.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && !UnderCanvas(object)) {
        canvases_.push_back(c);
        return;
    }
    for (const Transform* child : object.transform().children()) CollectCanvases(child->sceneObject());
}

// An object's own components are emitted before its children, which puts the children on top.
// Without a canvas rect the object draws nothing, yet its children are still visited.
void UiDrawList::DrawTree(const SceneObject& object, const FontAtlas* font) {
    if (!object.activeInHierarchy()) return;
    Rect canvasRect;
    const Canvas* canvas = nullptr;
    if (CanvasRectOf(object, canvasRect, &canvas)) {
        // One factor turns canvas units into pixels for both the rect and the font size: size 20
        // at scale 1.5 is 30 pixels.
        const float scale = canvas->scaleFactor();
        const Rect r = canvasRect.Scaled(scale);
        for (const auto& component : object.components()) {
            if (!component->isActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<const Image*>(component.get())) {
                // An empty name becomes null so that the image can share a batch with other
                // plain-colour quads.
                const std::string* sprite = image->sprite.empty() ? nullptr : &image->sprite;
                AddQuad(r.min.x, r.min.y, r.max().x, r.max().y, 0, 1, 1, 0, ToColor32(image->color), sprite, false);
            } else if (auto* text = dynamic_cast<const Text*>(component.get()); text && font && !text->text.empty()) {
                AddText(r, text->text, static_cast<float>(std::max(text->fontSize, 1)) * scale, text->alignment,
                        ToColor32(text->color), *font);
            }
        }
    }
    for (const Transform* child : object.transform().children()) DrawTree(child->sceneObject(), font);
}

void UiDrawList::AddText(const Rect& r, std::string_view all, float pixelSize, TextAnchor alignment, Color32 colour,
                         const FontAtlas& font) {
    // Glyph metrics are in atlas pixels; s brings them to the wanted size on screen.
    const float s = pixelSize / font.pixelHeight();
    const float lineHeight = font.lineHeight() * s;
    int lines = 1;
    for (char ch : all) lines += ch == '\n';
    float h = 0, v = 0;
    AlignmentFractions(alignment, h, v);
    const float blockHeight = lineHeight * static_cast<float>(lines);
    // Baseline of the first line, in screen pixels (y up).
    float baseline = r.max().y - (r.size.y - blockHeight) * v - font.ascent() * s;
    // The test is <= so that an empty text or a trailing '\n' still passes through as an empty
    // line, matching the count in `lines`. After the last line the ++i takes i beyond size() and
    // ends the loop.
    std::size_t i = 0;
    while (i <= all.size()) {
        // Each line is aligned by itself: 80 pixels in a 200 pixel rect at h = 0.5 starts 60 in. A
        // line wider than the rect has negative slack and sticks out, as nothing here wraps or
        // clips.
        const float width = font.LineWidth(all.substr(i)) * s;
        float pen = r.min.x + (r.size.x - width) * h;
        while (i < all.size() && all[i] != '\n') {
            GlyphQuad q;
            // NextCodePoint has to move i forward, since the inner loop has no other step. Glyph
            // boxes measure y downwards from the baseline, hence the subtraction and t1 on the
            // lower edge. A glyph without width, such as a space, still moves the pen.
            const float advance = font.Glyph(NextCodePoint(all, i), 0, q);
            if (q.x1 > q.x0)
                AddQuad(pen + q.x0 * s, baseline - q.y1 * s, pen + q.x1 * s, baseline - q.y0 * s, q.s0, q.t1, q.s1, q.t0,
                        colour, nullptr, true);
            pen += advance * s;
        }
        ++i;  // past the '\n' (or the end)
        baseline -= lineHeight;
    }
}

void UiDrawList::AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color32 c,
                         const std::string* sprite, bool font) {
    // Leaving before the batch test keeps an invisible quad from splitting a run.
    if (c.a == 0) return;
    // Sprites are compared by the address of the string, not by its text.
    if (batches_.empty() || batches_.back().font != font || batches_.back().sprite != sprite)
        batches_.push_back({sprite, font, static_cast<int>(vertices_.size()), 0});
    const float a = font ? 1.0f : 0.0f;
    // Two unindexed triangles share the diagonal from (x0, y0) to (x1, y1); quadCount() relies on
    // there being six vertices per quad.
    const UiVertex q[6] = {{x0, y0, u0, v0, c, a}, {x1, y0, u1, v0, c, a}, {x1, y1, u1, v1, c, a},
                           {x0, y0, u0, v0, c, a}, {x1, y1, u1, v1, c, a}, {x0, y1, u0, v1, c, a}};
    vertices_.insert(vertices_.end(), q, q + 6);
    batches_.back().vertexCount += 6;
}

}  // namespace engine
