// How strongly a listener is inside each shape of area.
#include "ambiance_fixture.hpp"

#include <cmath>

#include "engine/core/quaternion.hpp"
#include "engine/scene/transform.hpp"
#include "engine/splines/spline_container_component.hpp"

namespace rivlo::testing {
namespace {

using engine::Vector3;

// The two middle members of each knot stay zero; the expected distances below count on straight
// segments between the points.
engine::SplineRecord Polyline(std::initializer_list<Vector3> points, bool closed) {
    engine::SplineRecord s;
    s.closed = closed;
    for (Vector3 p : points) s.knots.push_back({p, {}, {}, engine::Quaternion::Identity()});
    return s;
}

struct Sample {
    Vector3 at;
    float expected;
};

// Positions are in world space. The spline tests pass a looser tolerance than the default.
void ExpectFalloff(const AmbientArea& area, std::initializer_list<Sample> samples, float tolerance = 1e-4f) {
    for (const Sample& s : samples)
        EXPECT_NEAR(area.GetFalloff(s.at), s.expected, tolerance) << "at " << s.at.x << ", " << s.at.y << ", " << s.at.z;
}

TEST_F(AmbianceTest, RangeBoxAndGlobalShapesWithTheirDefaults) {
    // Scaled by 10 and moved: the shapes are measured in the area's local space.
    AmbientArea& range = AddArea("Range", AmbianceFalloff::Range, nullptr, {100, 0, 0}, {10, 10, 10});
    // The two parameters act as fractions of the local half-size 0.5: full up to 0.8 · 0.5 = 0.4,
    // silent from 0.5. World x = 104.5 is 4.5 m off centre, 0.45 in local space or 0.9 of the
    // half-size, which gives (1 - 0.9) / (1 - 0.8) = 0.5.
    EXPECT_EQ(range.falloffParams, engine::Vector2(0.8f, 1.0f));
    ExpectFalloff(range, {{{100, 0, 0}, 1}, {{104, 0, 0}, 1}, {{104.5f, 0, 0}, 0.5f}, {{100, 0, 5}, 0}, {{110, 0, 0}, 0}});

    AmbientArea& box = AddArea("Box", AmbianceFalloff::Box, nullptr, {0, 0, 100}, {10, 10, 10});
    box.volume = 0.8f;
    // Inside, the result is the area's volume, not 1. The last sample is only 0.3 off centre on
    // each local axis and is still expected to be silent.
    ExpectFalloff(box, {{{3, 0, 100}, 0.8f}, {{0, -3, 100}, 0.8f}, {{5, 0, 100}, 0}, {{3, 3, 103}, 0}});

    // The tiny scale must not matter: a global area gives its volume at any distance.
    AmbientArea& global = AddArea("Global", AmbianceFalloff::Global, nullptr, {}, {0.01f, 0.01f, 0.01f});
    global.volume = 0.7f;
    ExpectFalloff(global, {{{0, 0, 0}, 0.7f}, {{5000, -300, 1e5f}, 0.7f}});
}

TEST_F(AmbianceTest, SplineShapeFadesFromFullToSilentDistanceWhereverTheSplineLies) {
    // A straight 100 m spline along the container's x axis; the container turned by 90° puts
    // it along world −z (from (0, 0, 0) to (0, 0, −100)).
    for (float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        engine::SceneObject& path = world.CreateObject("Path");
        path.transform().SetRotation(engine::Quaternion::Euler({0, yaw, 0}));
        auto& container = path.AddComponent<engine::SplineContainerComponent>();
        container.splines.push_back(Polyline({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}, false));
        // The samples are built from the container's own axes, so one table serves both yaws. The
        // container stays at the origin, so a direction times a distance is already a world
        // position.
        const Vector3 along = path.transform().TransformDirection({1, 0, 0});
        const Vector3 side = path.transform().TransformDirection({0, 0, 1});

        // Here the parameters are metres: full up to 5, silent from 20, and 1 - (d - 5) / 15
        // between. At 12.5 m that is 0.5. Height counts too: 15 m sideways and 6 m up is √261 ≈
        // 16.2 m, about 0.26. The point at 110 m is measured from the spline's end, 10 m away.
        AmbientArea& area = AddSplineArea("River", AmbianceFalloff::Spline, container, {5, 20});
        engine::SceneObject& o = area.sceneObject();
        // The shape must exist as soon as the area is enabled, with no tick in between.
        ASSERT_TRUE(area.nativeSplineAlloc);
        const Vector3 middle = along * 50;
        ExpectFalloff(area, {{middle + side * 4, 1},
                             {middle + side * 12.5f, 0.5f},
                             {middle + side * 15, 1.0f / 3},  // beyond the half-size of a box grown by x + y
                             {middle - side * 15 + Vector3(0, 6, 0), 1 - (std::sqrt(261.0f) - 5) / 15},
                             {middle + side * 20, 0},
                             {along * 110, 1 - 5.0f / 15}},
                      2e-3f);
        o.SetActive(false);
        EXPECT_FALSE(area.nativeSplineAlloc);
        EXPECT_EQ(area.GetFalloff(middle), 0) << "disabled: the shape is gone";
        // The area goes before the container it refers to, and both go before the next yaw builds
        // its own pair.
        world.DestroyImmediate(o);
        world.DestroyImmediate(path);
    }
}

class SplineAreaShape : public AmbianceTest {
protected:
    // A closed 40 × 40 m outline round the origin, fading over 5..15 m outside it.
    AmbientArea& Meadow(engine::Vector2 band, engine::Vector2 bandFalloff) {
        engine::SceneObject& field = world.CreateObject("Field");
        auto& container = field.AddComponent<engine::SplineContainerComponent>();
        // The knots lie at y = 3 on purpose: the sampled outline is expected to be flattened to y
        // = 0.
        container.splines.push_back(Polyline({{-20, 3, -20}, {-20, 3, 20}, {20, 3, 20}, {20, 3, -20}}, true));
        return AddSplineArea("Meadow", AmbianceFalloff::SplineArea, container, {5, 15}, band, bandFalloff);
    }
};

TEST_F(SplineAreaShape, InsideTheOutlineIsFullOutsideItFadesWithDistance) {
    // The samples outside the outline all have y = 0, which lies in the band 0..0, so only
    // horizontal distance lowers them. The two inside, at y = 50 and y = -7, are full whatever
    // their height.
    AmbientArea& area = Meadow({0, 0}, {0, 0});
    ASSERT_TRUE(area.nativeSplineLutAlloc);
    ASSERT_EQ(area.nativeSplineLut.size(), 1u);
    // Four knots give 4 · 15 = 60 samples. Distance is taken to the nearest sample, not to the
    // edge, so the point 10 m outside the left side is √(100 + 1.33²) ≈ 10.09 m away and gets
    // about 0.49.
    EXPECT_EQ(area.nativeSplineLut[0].size(), 60u) << "15 samples per knot";
    for (const Vector3& p : area.nativeSplineLut[0]) EXPECT_EQ(p.y, 0);
    // Samples every 2.67 m along the sides; x = 0 lies between two of them (at ±1.33 m).
    ExpectFalloff(area, {{{0, 50, 0}, 1}, {{19, -7, -19}, 1}, {{0, 0, 23}, 1}, {{-20 - 10, 0, 0}, 1 - (std::sqrt(100 + 1.7778f) - 5) / 10},
                         {{0, 0, 36}, 0}, {{0, 0, -60}, 0}},
                  2e-3f);
}

TEST_F(SplineAreaShape, HeightBandFadesBelowAndAboveAtAnyHeight) {
    // Just outside the outline (nearest sample 3.3 m away, inside the full-level distance) the
    // result is the height factor alone.
    const Vector3 edge{0, 0, 23};
    struct Row {
        engine::Vector2 band, fade;
        float y, expected;
    };
    // Each fade width is in metres beyond its end of the band. With 10..20 and 2, y = 9 is 1 m
    // below and gives 0.5, while y = 7 is 3 m below and gives 0. The negative band shows that the
    // fade does not depend on the sign of the height.
    const Row rows[] = {
        {{10, 20}, {2, 2}, 9, 0.5f},   {{10, 20}, {2, 2}, 7, 0},     {{10, 20}, {2, 2}, 15, 1},
        {{10, 20}, {2, 2}, 21, 0.5f},  {{10, 20}, {2, 2}, 22.5f, 0}, {{-20, -10}, {2, 2}, -21, 0.5f},
        {{-20, -10}, {2, 2}, -9, 0.5f}, {{-20, -10}, {2, 2}, -15, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "band " << r.band.x << ".." << r.band.y << " at y " << r.y);
        AmbientArea& area = Meadow(r.band, r.fade);
        EXPECT_NEAR(area.GetFalloff({edge.x, r.y, edge.z}), r.expected, 1e-4f);
        // This point is 1 m below the band, where the fade would give 0.5 outside the outline.
        EXPECT_EQ(area.GetFalloff({0, r.band.x - 1, 0}), 1) << "inside the outline the band's fade does not apply";
        world.DestroyImmediate(area.sceneObject());
    }
}

// The result is a signed distance to the nearest sample, negative inside and positive outside. The
// sign comes from how many edges a ray towards +x crosses: an odd count is inside.
TEST(AmbientAreaOutline, EveryEdgeCountsIncludingTheClosingOne) {
    // The last sample back to the first is the right-hand side, x = 10.
    const std::vector<Vector3> square{{10, 0, 10}, {-10, 0, 10}, {-10, 0, -10}, {10, 0, -10}};
    // The nearest corner is √(10² + 10²) ≈ 14.14 away. The sides are only 10 away, but distance to
    // them is not what is returned.
    EXPECT_NEAR(AmbientArea::IsPointInsideSpline({0, 0, 0}, square), -std::sqrt(200.0f), 1e-4f)
        << "its +x ray crosses only the closing edge";
    EXPECT_NEAR(AmbientArea::IsPointInsideSpline({-20, 0, 0}, square), std::sqrt(200.0f), 1e-4f)
        << "crosses the left and the closing edge: outside";
    // The ray starts beyond the right-hand side and crosses nothing, so the sign is positive.
    EXPECT_NEAR(AmbientArea::IsPointInsideSpline({20, 0, 0}, square), std::sqrt(200.0f), 1e-4f);
    EXPECT_NEAR(AmbientArea::IsPointInsideSpline({9, 0, 9}, square), -std::sqrt(2.0f), 1e-4f);
    // A single sample encloses nothing, so the plain distance √(3² + 4²) = 5 comes back positive.
    EXPECT_NEAR(AmbientArea::IsPointInsideSpline({3, 0, 4}, std::vector<Vector3>{{0, 0, 0}}), 5, 1e-5f);
}

}  // namespace
}  // namespace rivlo::testing
