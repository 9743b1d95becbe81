// The wind globals a controller publishes, as vegetation shaders read them.
#include <gtest/gtest.h>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/wind_zone.hpp"
#include "support/test_world.hpp"
#include "terrain/core/wind_controller.hpp"

using namespace rivlo;
using engine::PropertyBlock;
using engine::Vector4;

namespace {

// Reads go through the device's global property block, so a test sees what was published rather
// than the controller's own fields.
struct WindWorld {
    engine::World world{engine::testing::IsolatedWorldSettings()};
    const PropertyBlock& globals() { return world.gpu().Globals(); }
    float F(const char* name) { return globals().GetFloat(name); }
    Vector4 V(const char* name) { return globals().GetVector(name); }
    engine::Matrix4x4 M(const char* name) { return globals().GetMatrix(name); }
    engine::WindZone& Zone(const char* name, engine::Vector3 at, float strength, float r) {
        engine::SceneObject& o = world.CreateObject(name);
        o.transform().SetPosition(at);
        auto& z = o.AddComponent<engine::WindZone>();
        z.windMain = strength;
        z.radius = r;
        return z;
    }
};

}  // namespace

// One tick is enough to publish the defaults, with no point winds assigned.
TEST(WindController, DefaultsPublishBeforeTheFirstFrame) {
    WindWorld w;
    w.world.CreateObject("Wind").AddComponent<WindController>();
    w.world.Tick(0.02f);
    const Vector4 d = w.V(WindController::kWorldDirectionAndSpeed);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 1.0f);  // forward
    // 8.331 is 30 * 0.2777, the factor the other tests apply to wind speed and zone strength.
    EXPECT_FLOAT_EQ(d.w, 8.331f);
    EXPECT_FLOAT_EQ(w.F(WindController::kFlexNoiseScale), 1.0f / 175);
    EXPECT_FLOAT_EQ(w.F(WindController::kShiverNoiseScale), 0.1f);
    EXPECT_FLOAT_EQ(w.F(WindController::kTurbulence), 7.5f);
    EXPECT_EQ(w.F(WindController::kGustSpeed), 50.0f);
    EXPECT_EQ(w.F(WindController::kGustScale), 1.0f);
    EXPECT_FLOAT_EQ(w.F(WindController::kGustWorldScale), 1.0f / 600);
    // Has tells a name published with a null texture from one that was never set, which GetTexture
    // alone would not show.
    EXPECT_TRUE(w.globals().Has(WindController::kTexNoise));
    EXPECT_EQ(w.globals().GetTexture(WindController::kTexNoise), nullptr);
    const engine::Matrix4x4 points = w.M(WindController::kPoints);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(points.m[r][c], 0.0f) << r << "," << c;
    // An empty slot publishes a radius of 0.1 rather than 0, while its column in the points matrix
    // stays zero.
    const Vector4 radius = w.V(WindController::kPointsRadius);
    EXPECT_EQ(radius, Vector4(0.1f, 0.1f, 0.1f, 0.1f));
}

// Each point slot owns one matrix column and one radius component: point2 fills column 1 and the
// radius's y, leaving the other slots at their empty values.
TEST(WindController, FollowsItsAxisSizesAndPointWindsEveryFrame) {
    WindWorld w;
    WindController& wind = w.world.CreateObject("Wind").AddComponent<WindController>();
    engine::WindZone& gust = w.Zone("Gust", {10, 2, -4}, 20, 35);
    wind.point2 = &gust;
    wind.bendingWorldSize = 0;
    // A negative size is clamped like zero, so both scales come out as 1 / 0.01 = 100.
    wind.gustWorldSize = -5;
    // A quarter turn about y swings forward from +z to +x; the check allows 1e-6 for rounding in
    // the rotation.
    wind.transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    w.world.Tick(0.02f);
    const Vector4 d = w.V(WindController::kWorldDirectionAndSpeed);
    EXPECT_NEAR(d.x, 1.0f, 1e-6f);
    EXPECT_NEAR(d.z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(w.F(WindController::kFlexNoiseScale), 100.0f);  // a world size of 0 counts as 0.01
    EXPECT_FLOAT_EQ(w.F(WindController::kGustWorldScale), 100.0f);
    engine::Matrix4x4 points = w.M(WindController::kPoints);
    // The column packs the zone's position in x, y, z and its scaled strength in w, here 20 *
    // 0.2777 = 5.554.
    EXPECT_EQ(points.GetColumn(1), Vector4(10, 2, -4, 20 * 0.2777f));
    EXPECT_EQ(points.GetColumn(0), Vector4());
    EXPECT_EQ(w.V(WindController::kPointsRadius), Vector4(0.1f, 35, 0.1f, 0.1f));
    // The controller keeps the same vector in pos2, and it must be cleared along with the global
    // when the slot is emptied.
    EXPECT_EQ(wind.pos2, Vector4(10, 2, -4, 20 * 0.2777f));

    // Moving the zone shows next frame; emptying its slot publishes a zero column and 0.1.
    gust.transform().SetPosition({0, 0, 7});
    // The position is read again on each tick, so no call is needed to announce the move.
    w.world.Tick(0.02f);
    EXPECT_EQ(w.M(WindController::kPoints).GetColumn(1).z, 7.0f);
    wind.point2 = nullptr;
    w.world.Tick(0.02f);
    EXPECT_EQ(w.M(WindController::kPoints).GetColumn(1), Vector4());
    EXPECT_EQ(w.V(WindController::kPointsRadius).y, 0.1f);
    EXPECT_EQ(wind.pos2, Vector4());
}

// Controllers write to the same global names, so the last to update in a frame wins. Here that is
// the one created second: w is 20 * 0.2777 = 5.554, not the first one's 2.777. Values are neither
// summed nor averaged.
TEST(WindController, LaterControllersOverwriteEarlierOnes) {
    WindWorld w;
    w.world.CreateObject("First").AddComponent<WindController>().windSpeed = 10;
    w.world.CreateObject("Second").AddComponent<WindController>().windSpeed = 20;
    w.world.Tick(0.02f);
    EXPECT_FLOAT_EQ(w.V(WindController::kWorldDirectionAndSpeed).w, 20 * 0.2777f);
}
