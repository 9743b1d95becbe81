#pragma once
// A filled rectangle: the sprite (a texture found by name) tinted by the colour, or the plain
// colour when no sprite is named. Hidden by disabling the component or its object.
#include <string>

#include "engine/ui/graphic.hpp"

namespace engine {

class Image : public Graphic {
public:
    static constexpr const char* kTypeName = "Image";
    static constexpr const char* kDescription = "A UI rectangle: its sprite tinted by its colour, or the plain colour.";

    std::string sprite;  // texture name; empty draws the plain colour

    static void Reflect(Reflector<Image>& r) {
        ReflectGraphic(r);
        r.Field("sprite", &Image::sprite);
    }
};

}  // namespace engine
