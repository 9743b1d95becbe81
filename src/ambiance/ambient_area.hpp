#pragma once
// A place in the world with its own ambience. Every frame the manager measures how strongly
// the listener is inside the area (`audioChance`, 0 up to `volume`, from the falloff shape);
// the background loops follow that level and the random one-shots fire faster the deeper the
// listener is.
//
// Shapes: `Global` everywhere; `Range` the local sphere of radius 0.5 (full level inside
// radius falloffParams.x / 2); `Box` the local cube of half-size 0.5, rounded; `Spline` within
// falloffParams (full-level distance, silent distance) of the splines of `spline`;
// `SplineArea` inside the flat outlines of `spline`, fading over falloffParams outside them,
// within the height band `worldHeightRange` (off when (0, 0)) faded over `worldHeightFalloff`.
#include <memory>
#include <span>
#include <vector>

#include "ambiance/ambiance_falloff.hpp"
#include "ambiance/ambient.hpp"
#include "ambiance/ambient_state.hpp"
#include "ambiance/clip_player.hpp"
#include "engine/core/bounds.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/splines/native_spline.hpp"
#include "engine/splines/spline_container_component.hpp"

namespace rivlo {

class AmbientArea : public engine::Component {
public:
    static constexpr const char* kTypeName = "AmbientArea";
    static constexpr const char* kDescription = "Plays an ambient description (background loops and random one-shots) at a level given by where the listener is.";
    // Outline samples per knot of a `SplineArea`.
    static constexpr int kOutlineSamplesPerKnot = 15;

    std::shared_ptr<Ambient> ambient;
    float volume = 1;  // 0..1, the area's full level
    AmbianceFalloff falloff = AmbianceFalloff::Range;
    engine::Vector2 falloffParams{0.8f, 1.0f};
    engine::SplineContainerComponent* spline = nullptr;
    engine::Vector2 worldHeightRange;    // (lower, upper) world y; (0, 0): no band
    engine::Vector2 worldHeightFalloff;  // (below, above) fade distances, m

    // Run time: the spline shapes in world space, built when enabled.
    std::vector<engine::NativeSpline> nativeSplines;        // `Spline`
    std::vector<std::vector<engine::Vector3>> nativeSplineLut;  // `SplineArea` outlines, y = 0
    std::vector<engine::Bounds> nativeSplineBounds;         // one per spline, for a quick rejection
    bool nativeSplineAlloc = false;
    bool nativeSplineLutAlloc = false;
    bool nativeSplineBoundsAlloc = false;
    std::unique_ptr<AmbientState> ambientState;
    std::unique_ptr<ClipPlayer> clipPlayer;
    float audioChance = 0;  // this frame's measure

    void UpdateArea(engine::Vector3 listenerPos);
    // How strongly `worldPos` is inside the area: 0 .. volume.
    float GetFalloff(engine::Vector3 worldPos) const;
    // The distance from `point` to the nearest of `points`, negative when the point lies inside
    // the closed outline they make (tested in x and z).
    static float IsPointInsideSpline(engine::Vector3 point, std::span<const engine::Vector3> points);

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::Reflector<AmbientArea>& r) {
        r.Field("ambient", &AmbientArea::ambient)
            .Field("volume", &AmbientArea::volume)
            .Field("falloff", &AmbientArea::falloff)
            .Field("falloffParams", &AmbientArea::falloffParams)
            .Field("spline", &AmbientArea::spline)
            .Field("worldHeightRange", &AmbientArea::worldHeightRange)
            .Field("worldHeightFalloff", &AmbientArea::worldHeightFalloff)
            .State("nativeSplineAlloc", &AmbientArea::nativeSplineAlloc)
            .State("nativeSplineLutAlloc", &AmbientArea::nativeSplineLutAlloc)
            .State("nativeSplineBoundsAlloc", &AmbientArea::nativeSplineBoundsAlloc)
            .State("audioChance", &AmbientArea::audioChance);
    }

private:
    void BuildSplineShapes();
    void DisposeSplineShapes();
    float SplineFalloff(engine::Vector3 worldPos) const;
    float SplineAreaFalloff(engine::Vector3 worldPos) const;
    float HeightFactor(float y) const;
};

}  // namespace rivlo
