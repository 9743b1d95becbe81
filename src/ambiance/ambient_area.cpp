/*
 * Ties an area's life to its sounds: enabling registers it with the manager and builds the players
 * its description calls for, and disabling undoes this. In between, UpdateArea turns the
 * listener's position into audioChance, which sets the background level. Spline shapes are baked
 * into world space on enable, so the falloff code can test points without going back to the spline
 * component.
 */
#include "ambiance/ambient_area.hpp"

#include <algorithm>
#include <array>

#include "ambiance/ambiance_mgr.hpp"
#include "engine/scene/world.hpp"
#include "engine/splines/spline_container_component.hpp"

namespace rivlo {

namespace {
constexpr std::array<engine::EnumEntry, 5> kFalloffs{
    {{0, "Global"}, {1, "Box"}, {2, "Range"}, {3, "Spline"}, {4, "SplineArea"}}};
// Outline boxes are this tall, so that only the ground position decides.
constexpr float kOutlineBoxHeight = 99999;
}  // namespace

std::span<const engine::EnumEntry> EnumEntries(AmbianceFalloff*) { return kFalloffs; }

void AmbientArea::OnEnable() {
    AmbianceMgr::EnsureExists(world());
    AmbianceMgr::RegisterArea(*this);
    // A description may hold just one kind of sound, so either player can stay null and UpdateArea
    // tests each.
    if (ambient && !ambient->randomSounds.empty()) ambientState = std::make_unique<AmbientState>(world(), ambient);
    if (ambient && !ambient->backgroundLoops.empty())
        clipPlayer = std::make_unique<ClipPlayer>(world(), ambient->backgroundLoops, ambient->outputGroup, PlayOrder::Random);
    BuildSplineShapes();
}

void AmbientArea::OnDisable() {
    AmbianceMgr::UnregisterArea(*this);
    ambientState.reset();
    // One-shots play out, but the background stops with the area: a loop left running on the
    // persistent holder would go on into the next scene.
    if (clipPlayer) clipPlayer->StopAndRelease();
    // Must follow StopAndRelease: destroying the player does not stop its source, and the pointer
    // to it would be lost.
    clipPlayer.reset();
    DisposeSplineShapes();
}

// Uses falloffParams as they are now; wider values set later do not widen the boxes until the area
// is enabled again.
void AmbientArea::BuildSplineShapes() {
    if (!spline || (falloff != AmbianceFalloff::Spline && falloff != AmbianceFalloff::SplineArea)) return;
    const engine::SplineContainer& container = spline->container();
    // The quick rejection must never change the result: a box reaches as far as the shape does.
    const float reach = std::max({falloffParams.x, falloffParams.y, 0.0f});
    const int count = container.Count();
    nativeSplineBounds.reserve(static_cast<std::size_t>(count));
    if (falloff == AmbianceFalloff::Spline) {
        nativeSplines.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            nativeSplines.push_back(container.MakeWorldNativeSpline(i, engine::Allocator::Persistent, world().allocations()));
            engine::Bounds box = nativeSplines.back().GetBounds();
            box.extents = box.extents + engine::Vector3(reach, reach, reach);
            nativeSplineBounds.push_back(box);
        }
        nativeSplineAlloc = true;
        nativeSplineBoundsAlloc = true;
        return;
    }
    nativeSplineLut.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const engine::Spline& s = container.Splines()[static_cast<std::size_t>(i)];
        const int n = kOutlineSamplesPerKnot * s.Count();
        std::vector<engine::Vector3> outline(static_cast<std::size_t>(n));
        engine::Vector3 lo, hi;
        // k / n stops short of 1: 4 knots give 60 samples, from 0 to 59/60, and
        // IsPointInsideSpline joins the last to the first.
        for (int k = 0; k < n; ++k) {
            engine::Vector3 p =
                container.LocalToWorld().MultiplyPoint3x4(s.EvaluatePosition(static_cast<float>(k) / static_cast<float>(n)));
            p.y = 0;
            outline[static_cast<std::size_t>(k)] = p;
            lo = k == 0 ? p : engine::Min(lo, p);
            hi = k == 0 ? p : engine::Max(hi, p);
        }
        engine::Bounds box((lo + hi) * 0.5f, hi - lo);
        // Bounds is built from a full size, but extents are half of one, hence the halved height.
        box.extents = box.extents + engine::Vector3(reach, kOutlineBoxHeight * 0.5f, reach);
        nativeSplineBounds.push_back(box);
        nativeSplineLut.push_back(std::move(outline));
    }
    nativeSplineLutAlloc = true;
    nativeSplineBoundsAlloc = true;
}

void AmbientArea::DisposeSplineShapes() {
    for (engine::NativeSpline& s : nativeSplines) s.Dispose();
    nativeSplines.clear();
    nativeSplineLut.clear();
    nativeSplineBounds.clear();
    // With the flags down, the spline falloffs return 0 instead of searching shapes that are gone.
    nativeSplineAlloc = nativeSplineLutAlloc = nativeSplineBoundsAlloc = false;
}

void AmbientArea::UpdateArea(engine::Vector3 listenerPos) {
    audioChance = GetFalloff(listenerPos);
    if (ambientState) ambientState->UpdateState(*this, listenerPos);
    // An audioChance of 0.5, a backgroundVolume of 0.8 and an ambient level of 1 give 0.4, which
    // the player squares to a source volume of 0.16.
    if (clipPlayer) clipPlayer->UpdatePlayer(audioChance * ambient->backgroundVolume * AmbianceMgr::ambientLevel(world()));
}

}  // namespace rivlo
