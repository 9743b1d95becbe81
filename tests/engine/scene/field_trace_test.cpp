// Traces of a small moving scene: named columns, expanded vectors, identical bytes each run.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/mathf.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/scene/field_trace.hpp"
#include "scene_fixture.hpp"

namespace engine::testing {
namespace {

// Traces fields of a small scene to comma-separated text and checks the header, the cells and the
// error messages. The scene mixes sources of difference between runs: fixed steps, random numbers
// and work spread over threads. A trace is used in a fixed order: AddColumns parses the names,
// Begin looks them up in a world whose objects already exist, WriteHeader names the cells, and
// WriteRow adds a line after a tick. Mistakes in spelling therefore come out of AddColumns, and
// names the world does not have come out of Begin.
struct Orbiter : Component {
    static constexpr const char* kTypeName = "Orbiter";
    float radius = 2;
    float angle = 0;
    Limits limits;
    std::vector<float> gearSpeeds{6, 12};
    // One default element, so stages[0] exists from the start; gearSpeeds starts with indices 0
    // and 1.
    std::vector<Limits> stages = std::vector<Limits>(1);
    void OnFixedStep() override {
        angle += 90 * time().deltaTime();
        // The height is drawn from the random generator, so two runs give equal traces only if
        // that sequence repeats too.
        transform().SetPosition({radius * std::cos(angle * mathf::kDeg2Rad), random().Value(), radius * std::sin(angle * mathf::kDeg2Rad)});
    }
    // Columns use the names given here. Both kinds of entry can be traced: angle is state, limits
    // a field whose members are named one by one.
    static void Reflect(Reflector<Orbiter>& r) {
        r.Field("radius", &Orbiter::radius)
            .Field("limits", &Orbiter::limits)
            .Field("gearSpeeds", &Orbiter::gearSpeeds)
            .Field("stages", &Orbiter::stages)
            .State("angle", &Orbiter::angle);
    }
};

// Work split over the world's worker threads: a swarm whose centre is traced.
struct Swarm : Component {
    static constexpr const char* kTypeName = "Swarm";
    std::vector<Vector3> points = std::vector<Vector3>(4096);
    Vector3 centre;
    void OnFrame() override {
        const float t = static_cast<float>(time().time());
        // Each index writes its own point and t is captured by value, so the workers share nothing
        // they change. Complete has to come before the sum, which reads all the points.
        world().jobs().ScheduleParallelFor(static_cast<int>(points.size()), 64, [this, t](int i) {
            float a = 0.001f * static_cast<float>(i) + t;
            points[static_cast<std::size_t>(i)] = {std::sin(a) * 3.0f, std::cos(a * 1.3f), std::sin(a * 0.7f) / 3.0f};
        }).Complete();
        centre = {};
        // Float addition rounds at each step, so adding the same points in another order could
        // change the last digits.
        for (const Vector3& p : points) centre = centre + p;  // in index order: no dependence on threads
        centre = centre * (1.0f / static_cast<float>(points.size()));
    }
    static void Reflect(Reflector<Swarm>& r) { r.State("centre", &Swarm::centre); }
};

// Runs a new world for the given number of frames and returns the whole trace as text, so callers
// can compare runs byte for byte.
std::string Ride(int frames, int threads = 0) {
    WorldSettings settings = TestWorldSettings("trace");
    settings.workerThreads = threads;
    World world(settings);
    world.CreateObject("Moon").AddComponent<Orbiter>();
    world.CreateObject("Bees").AddComponent<Swarm>();
    FieldTrace trace;
    std::string error;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(trace.AddColumns("Moon:Orbiter.angle,Moon:Transform.position,Moon:Orbiter.limits.high,Bees:Swarm.centre", error))
        << error;
    std::ostringstream out;
    for (int f = 0; f < frames; ++f) {
        world.Tick(1.0f / 60);
        // Binding and header happen once, after the first tick and before the first row.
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
    // A vector column becomes three cells, x, y and z, while a float keeps the name it was asked
    // for by.
    EXPECT_EQ(header,
              "frame,time,Moon:Orbiter.angle,Moon:Transform.position.x,Moon:Transform.position.y,"
              "Moon:Transform.position.z,Moon:Orbiter.limits.high,Bees:Swarm.centre.x,Bees:Swarm.centre.y,"
              "Bees:Swarm.centre.z");
    std::getline(lines, first);
    // The first row carries 1/60 = 0.01666..., and just the leading digits are compared so that
    // the rounding of the last one does not matter.
    EXPECT_EQ(first.substr(0, 7), "0,0.016") << first;
}

TEST(FieldTrace, TheNumberOfWorkerThreadsChangesNoByte) {
    // The centre of the swarm is the column at stake, since its points are computed on the
    // workers.
    const std::string one = Ride(60, 1);
    EXPECT_EQ(Ride(60, 2), one);
    EXPECT_EQ(Ride(60, 8), one);
}

TEST(FieldTrace, UnknownColumnsAreNamed) {
    World world(TestWorldSettings("trace-bad"));
    world.CreateObject("Moon").AddComponent<Orbiter>();
    // Each text is a part of the message, not all of it.
    const std::pair<const char*, const char*> cases[] = {
        {"Sun:Orbiter.angle", "no object \"Sun\""},
        {"Moon:Wheel.angle", "Moon has no Wheel"},
        {"Moon:Orbiter.spin", "no field \"spin\""},
        {"Moon:Orbiter.limits", "cannot be traced; name one of its members"},
        {"Moon:Transform.scale", "Transform has position"},
        // The nearest names answer a typing mistake.
        {"Moon:Orbiter.angel", "no field \"angel\" in Orbiter; did you mean \"angle\"?"},
        {"Moon:Orbiter.gearspeed", "did you mean \"gearSpeeds\"?"},
        {"Moon:Orbitter.angle", "Moon has no Orbitter; did you mean \"Orbiter\"?"},
        {"Moon:Transform.postion", "did you mean \"position\"?"},
        {"Moon:Orbiter.radius[0]", "radius is a float, not an array"},
    };
    for (auto [columnName, expected] : cases) {
        FieldTrace t;
        std::string error;
        // Well formed, so parsing accepts it; the name fails in Begin, where there is a world to
        // look in.
        ASSERT_TRUE(t.AddColumns(columnName, error));
        EXPECT_FALSE(t.Begin(world, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
    FieldTrace t;
    std::string error;
    // There is no colon to part the object from the component, so parsing already refuses it.
    EXPECT_FALSE(t.AddColumns("Moon.angle", error));
    // An index that is not closed, not a number or negative is refused before any world is
    // involved.
    for (const char* malformed : {"Moon:Orbiter.gearSpeeds[", "Moon:Orbiter.gearSpeeds[x]", "Moon:Orbiter.gearSpeeds[-1]"}) {
        FieldTrace m;
        EXPECT_FALSE(m.AddColumns(malformed, error)) << malformed;
        EXPECT_NE(error.find("name or name[index]"), std::string::npos) << error;
    }
}

TEST(FieldTrace, ArrayElementsAreTraced) {
    World world(TestWorldSettings("trace-array"));
    Orbiter& moon = world.CreateObject("Moon").AddComponent<Orbiter>();
    moon.stages[0].high = 7;
    FieldTrace trace;
    std::string error;
    // Index 5 is past the two gear speeds there are now, and Begin still accepts it, because an
    // array may grow while it is traced.
    ASSERT_TRUE(trace.AddColumns("Moon:Orbiter.gearSpeeds[1],Moon:Orbiter.stages[0].high,Moon:Orbiter.gearSpeeds[5]", error));
    world.Tick(1.0f / 60);
    ASSERT_TRUE(trace.Begin(world, error)) << error;
    std::ostringstream out;
    trace.WriteHeader(out);
    trace.WriteRow(world, out, 0, 0.5);
    // Keeps 6 and 12 and fills indices 2 to 5 with 40. Growing may move the elements in memory, so
    // a row has to find them anew and not through addresses kept from Begin.
    moon.gearSpeeds.resize(6, 40);
    trace.WriteRow(world, out, 1, 1);
    EXPECT_EQ(out.str(),
              "frame,time,Moon:Orbiter.gearSpeeds[1],Moon:Orbiter.stages[0].high,Moon:Orbiter.gearSpeeds[5]\n"
              "0,0.5,12,7,\n"  // an element the array does not have yet: an empty cell
              "1,1,12,7,40\n");
}

struct Lapper : Component {
    static constexpr const char* kTypeName = "Lapper";
    SceneObject* partner = nullptr;
    Event<> onLap;
    int frames = 0;
    void OnFrame() override {
        // Fires on every second frame, so the count after four ticks reads 0, 1, 1, 2.
        if (++frames % 2 == 0) onLap.Invoke();
    }
    static void Reflect(Reflector<Lapper>& r) { r.Field("partner", &Lapper::partner).Field("onLap", &Lapper::onLap); }
};

// What a tuner needs beside numbers: whether objects are active, what a reference points at,
// whether a source plays and what, and how often an event fired.
TEST(FieldTrace, ActiveStateReferencesSoundAndEventCounts) {
    World world(TestWorldSettings("trace-more"));
    SceneObject& moon = world.CreateObject("Moon");
    SceneObject& sun = world.CreateObject("Sun");
    Lapper& lapper = moon.AddComponent<Lapper>();
    lapper.partner = &sun;
    AudioSource& source = moon.AddComponent<AudioSource>();
    source.SetClip(AudioClip::Create("hum", 48000, 1, 48000));
    FieldTrace trace;
    std::string error;
    ASSERT_TRUE(trace.AddColumns("Sun:SceneObject.active,Moon:Lapper.partner,Moon:Lapper.onLap.count,"
                                 "Moon:AudioSource.isPlaying,Moon:AudioSource.clipName",
                                 error));
    std::ostringstream out;
    for (int f = 0; f < 4; ++f) {
        // Changes are made before the tick, so the row with the same number already shows them.
        if (f == 1) source.Play();
        if (f == 2) {
            sun.SetActive(false);
            lapper.partner = nullptr;
        }
        world.Tick(1.0f / 60);
        if (f == 0) {
            ASSERT_TRUE(trace.Begin(world, error)) << error;
            trace.WriteHeader(out);
        }
        trace.WriteRow(world, out, f, f);
    }
    // Row 0 names the clip though nothing plays yet. From row 2 the sun reads 0 but is still found
    // while inactive, and the cleared reference leaves an empty cell without quotes.
    EXPECT_EQ(out.str(),
              "frame,time,Sun:SceneObject.active,Moon:Lapper.partner,Moon:Lapper.onLap.count,Moon:AudioSource.isPlaying,"
              "Moon:AudioSource.clipName\n"
              "0,0,1,\"Sun\",0,0,\"hum\"\n"
              "1,1,1,\"Sun\",1,1,\"hum\"\n"
              "2,2,0,,1,1,\"hum\"\n"
              "3,3,0,,2,1,\"hum\"\n");
    FieldTrace bad;
    // An event has no value of its own to write, so Begin refuses it and names the count to ask
    // for instead.
    ASSERT_TRUE(bad.AddColumns("Moon:Lapper.onLap", error));
    EXPECT_FALSE(bad.Begin(world, error));
    EXPECT_NE(error.find("traced as Moon:Lapper.onLap.count"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::testing
