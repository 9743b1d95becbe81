#pragma once
namespace engine {

class TypeRegistry;

// Canvas, RectTransform, Image, Text, Button and Slider.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace engine
