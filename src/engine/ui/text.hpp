#pragma once
// A text label drawn inside its element's rectangle. Lines are separated by '\n'. Labels do
// not catch the pointer unless raycastTarget is set, so a label on a button passes clicks on.
#include <span>
#include <string>

#include "engine/scene/field_type.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
std::span<const EnumEntry> EnumEntries(TextAnchor*);

class Text : public Graphic {
public:
    static constexpr const char* kTypeName = "Text";
    static constexpr const char* kDescription = "A UI text label.";

    Text() { raycastTarget = false; }

    std::string text;
    std::string font;  // font name; empty for the default font
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    void SetText(const std::string& value) { text = value; }

    static void Reflect(Reflector<Text>& r) {
        ReflectGraphic(r);
        r.Field("text", &Text::text)
            .Field("font", &Text::font)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Operation("SetText", &Text::SetText);
    }
};

}  // namespace engine
