// Traces of a small moving scene: named columns, expanded vectors, identical bytes each run.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/core/mathf.hpp"
#include "engine/scene/field_trace.hpp"
#include "scene_fixture.hpp"

namespace engine::testing {
namespace {

struct Orbiter : Component {
    static constexpr const char* kTypeName = "Orbiter";
    float radius = 2;
    float angle = 0;
    Limits limits;
    void OnFixedStep() override {
        angle += 90 * time().deltaTime();
        transform().SetPosition({radius * std::cos(angle * mathf::kDeg2Rad), random().Value(), radius * std::sin(angle * mathf::kDeg2Rad)});
    }
    static void Reflect(Reflector<Orbiter>& r) {
        r.Field("radius", &Orbiter::radius).Field("limits", &Orbiter::limits).State("angle", &Orbiter::angle);
    }
};

std::string Ride(int frames) {
    World world(TestWorldSettings("trace"));
    world.CreateObject("Moon").AddComponent<Orbiter>();
    FieldTrace trace;
    std::string error;
    EXPECT_TRUE(trace.AddColumns("Moon:Orbiter.angle,Moon:Transform.position,Moon:Orbiter.limits.high", error)) << error;
    std::ostringstream out;
    for (int f = 0; f < frames; ++f) {
        world.Tick(1.0f / 60);
        if (f == 0) {
            EXPECT_TRUE(trace.Begin(world, error)) << error;
            trace.WriteHeader(out);
        }
        trace.WriteRow(world, out, f, (f + 1) / 60.0);
    }
    return out.str();
}

TEST(FieldTrace, TwoRunsGiveTheSameBytes) {
    std::string a = Ride(120), b = Ride(120);
    EXPECT_EQ(a, b);
    std::istringstream lines(a);
    std::string header, first;
    std::getline(lines, header);
    EXPECT_EQ(header,
              "frame,time,Moon:Orbiter.angle,Moon:Transform.position.x,Moon:Transform.position.y,"
              "Moon:Transform.position.z,Moon:Orbiter.limits.high");
    std::getline(lines, first);
    EXPECT_EQ(first.substr(0, 7), "0,0.016") << first;
}

TEST(FieldTrace, UnknownColumnsAreNamed) {
    World world(TestWorldSettings("trace-bad"));
    world.CreateObject("Moon").AddComponent<Orbiter>();
    const std::pair<const char*, const char*> cases[] = {
        {"Sun:Orbiter.angle", "no object \"Sun\""},
        {"Moon:Wheel.angle", "Moon has no Wheel"},
        {"Moon:Orbiter.spin", "no field \"spin\""},
        {"Moon:Orbiter.limits", "cannot be traced; name one of its members"},
        {"Moon:Transform.scale", "Transform has position"},
    };
    for (auto [spec, expected] : cases) {
        FieldTrace t;
        std::string error;
        ASSERT_TRUE(t.AddColumns(spec, error));
        EXPECT_FALSE(t.Begin(world, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
    FieldTrace t;
    std::string error;
    EXPECT_FALSE(t.AddColumns("Moon.angle", error));
}

}  // namespace
}  // namespace engine::testing
