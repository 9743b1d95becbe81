#pragma once
// Publishes the global shader values that vegetation reads its wind from: a main wind along the
// controller's forward axis, noise and gust textures with their world scales, and up to four
// point winds taken from wind zones. It publishes before the first frame and every frame, so
// moving or re-tuning the controller or a zone takes effect at once; several controllers
// overwrite each other in update order.
#include <array>

#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Texture2D;
class WindZone;
}  // namespace engine

namespace rivlo {

class WindController : public engine::Component {
public:
    static constexpr const char* kTypeName = "WindController";
    static constexpr const char* kDescription = "Publishes the world's wind for vegetation: speed, turbulence, gusts and up to four point winds.";
    // km/h to m/s, as the vegetation shaders were tuned (not 1 / 3.6 exactly).
    static constexpr float kKmhToMs = 0.2777f;
    static constexpr float kMinWorldSize = 0.01f;  // metres; smaller sizes count as this
    static constexpr float kEmptyRadius = 0.1f;    // radius published for an empty point slot

    static constexpr const char* kTexNoise = "WIND_SETTINGS_TexNoise";
    static constexpr const char* kTexGust = "WIND_SETTINGS_TexGust";
    static constexpr const char* kWorldDirectionAndSpeed = "WIND_SETTINGS_WorldDirectionAndSpeed";
    static constexpr const char* kFlexNoiseScale = "WIND_SETTINGS_FlexNoiseScale";
    static constexpr const char* kShiverNoiseScale = "WIND_SETTINGS_ShiverNoiseScale";
    static constexpr const char* kTurbulence = "WIND_SETTINGS_Turbulence";
    static constexpr const char* kGustSpeed = "WIND_SETTINGS_GustSpeed";
    static constexpr const char* kGustScale = "WIND_SETTINGS_GustScale";
    static constexpr const char* kGustWorldScale = "WIND_SETTINGS_GustWorldScale";
    static constexpr const char* kPoints = "WIND_SETTINGS_Points";
    static constexpr const char* kPointsRadius = "WIND_SETTINGS_Points_Radius";

    float windSpeed = 30;                         // main wind, km/h
    float turbulence = 0.25f;                     // factor of the speed
    engine::Texture2D* noiseTexture = nullptr;    // set in code; none by default
    float bendingWorldSize = 175;                 // metres covered by the bending noise
    float leafWorldSize = 10;                     // metres covered by the leaf shiver noise
    engine::Texture2D* gustTexture = nullptr;     // set in code; none by default
    float gustWorldSize = 600;                    // metres covered by the gust pattern
    float gistSpeed = 50;                         // gust speed
    float gustScale = 1;                          // gust strength
    engine::WindZone* point1 = nullptr;
    engine::WindZone* point2 = nullptr;
    engine::WindZone* point3 = nullptr;
    engine::WindZone* point4 = nullptr;
    engine::Vector4 pos1, pos2, pos3, pos4;       // last published point winds: (x, y, z, m/s)
    engine::Vector4 radius;                       // last published radii of the four point winds

    void ApplySettings();
    // (forward direction normalised, windSpeed in m/s); direction zero when forward is (nearly) zero.
    engine::Vector4 GetDirectionAndSpeed() const;

    void OnStart() override { ApplySettings(); }
    void OnFrame() override { ApplySettings(); }

    static void Reflect(engine::Reflector<WindController>& r);
};

}  // namespace rivlo
