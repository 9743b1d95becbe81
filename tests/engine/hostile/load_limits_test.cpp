// Limits on what a file may ask for, and values the engine knows to be nonsense: errors when
// validating, a warning and a safe value in play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/particle_system.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "hostile_fixture.hpp"

namespace engine::testing {
namespace {

// Both arguments are pasted into the JSON unescaped, so `fields` must already be a JSON object and
// `type` plain text. There is one object with one component, so any complaint about a field sits
// under /objects/0/components/0/fields/, the path the expected messages below spell out.
std::string OneComponent(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"name": "a", "components": [{"type": ")" + type + R"(", "fields": )" + fields + "}]}]}";
}

// Feeds NAME=VALUE texts to one `limits` object in turn. The first is accepted and the next four
// are refused for different reasons: a negative value, exponent notation, a missing value and an
// unknown name.
TEST(LoadLimits, NamedLimitsAreSetFromText) {
    LoadLimits limits;
    std::string error;
    EXPECT_TRUE(SetLoadLimit(limits, "objects=500000", error)) << error;
    EXPECT_EQ(limits.objects, 500000);
    EXPECT_FALSE(SetLoadLimit(limits, "objects=-3", error));
    EXPECT_EQ(error, "limit objects: \"-3\" is not a whole number from 1");
    // 1e9 equals a whole number but is still refused, so a limit has to be written in plain
    // digits.
    EXPECT_FALSE(SetLoadLimit(limits, "objects=1e9", error));
    EXPECT_FALSE(SetLoadLimit(limits, "objects", error));
    EXPECT_FALSE(SetLoadLimit(limits, "planets=3", error));
    // The error lists the names that exist. Only the start of that list is compared, so limits
    // added further along do not break the test.
    EXPECT_NE(error.find("unknown limit \"planets\" (fileBytes, jsonDepth, depth, objects"), std::string::npos) << error;
    // Still the 500000 from the first call: a refused text leaves the old value in place.
    EXPECT_EQ(limits.objects, 500000);
}

// Unlike the nonsense values further down, a capacity over its limit is not replaced by a default
// in play. The read fails with the same message whether `strictValues` is on or off.
TEST(LoadLimits, AParticleCapacityPastItsLimitIsAnErrorInPlayAndWhenValidating) {
    const std::string text = OneComponent("ParticleSystem", R"({"maxParticles": 2147483647})");
    for (bool strict : {false, true}) {
        WorldSettings s = IsolatedWorldSettings();
        s.strictValues = strict;
        World world(s);
        SceneFileContent content;
        std::string error;
        EXPECT_FALSE(ReadSceneText(world, text, "level.json", content, error));
        EXPECT_EQ(error, "level.json: /objects/0/components/0/fields/maxParticles: 2147483647: must be from 0 to 100000 "
                         "(the limit particles)");
    }
    // The limit is inclusive: with `particles` at 5000, a file that asks for exactly 5000 loads,
    // and the component keeps that number.
    WorldSettings raised = IsolatedWorldSettings();
    raised.limits.particles = 5000;
    World world(raised);
    SceneFileContent content;
    std::string error;
    EXPECT_TRUE(ReadSceneText(world, OneComponent("ParticleSystem", R"({"maxParticles": 5000})"), "level.json", content,
                              error))
        << error;
    ASSERT_EQ(content.roots.size(), 1u);
    EXPECT_EQ(content.roots[0]->GetComponent<ParticleSystem>()->maxParticles, 5000);
    // The roots were read but never attached to the world, so the test has to dispose of them
    // itself.
    DiscardDormant(world, content.roots);
}

// The file asks for 50 objects where 10 are allowed. Indices 0 to 9 fit, so the eleventh,
// /objects/10, is the one named. Comparing the whole error text proves that the 39 objects after
// it add no messages of their own.
TEST(LoadLimits, ASceneOverTheObjectLimitSaysSoOnce) {
    WorldSettings s = IsolatedWorldSettings();
    s.limits.objects = 10;
    World world(s);
    std::string objects;
    // The separator goes before each item but the first, since JSON allows neither a leading nor a
    // trailing comma.
    for (int i = 0; i < 50; ++i) objects += std::string(i ? ", " : "") + R"({"name": "o"})";
    SceneFileContent content;
    std::string error;
    EXPECT_FALSE(ReadSceneText(world, R"({"objects": [)" + objects + "]}", "level.json", content, error));
    EXPECT_EQ(error, "level.json: /objects/10: the file makes more than 10 objects, templates expanded (the limit objects)");
    // A failed read leaves nothing behind, not even the ten objects that were within the limit.
    EXPECT_EQ(world.objectCount(), 0u);
}

// A few tiny files can describe a huge scene: t8 would expand to 111,111,111 objects. The load has
// to stop while it is expanding, because a count taken after building would come too late.
TEST(LoadLimits, TemplatesInstancingEachOtherStopAtTheObjectLimitBeforeBuildingIt) {
    WorldSettings s = IsolatedWorldSettings();
    s.limits.objects = 5000;
    World world(s);
    // t0 is one object; t(n) is a root with ten instances of t(n-1): t4 makes 11,111 objects.
    WriteText(world.config().assetRoot / "t0.json", R"({"root": {"name": "leaf"}})");
    // Each file names the one before it ten times. t3 makes 1,111 objects, under the limit of
    // 5000, and t4 makes 11,111, so t4 is the first template that cannot fit. That is why the log
    // check below looks for t4.json.
    for (int n = 1; n <= 8; ++n) {
        std::string children;
        for (int i = 0; i < 10; ++i) children += std::string(i ? ", " : "") + R"({"template": "t)" + std::to_string(n - 1) + R"(.json"})";
        WriteText(world.config().assetRoot / ("t" + std::to_string(n) + ".json"),
                  R"({"root": {"name": "r", "children": [)" + children + "]}}");
    }
    SceneFileContent content;
    std::string error;
    EXPECT_FALSE(ReadSceneText(world, R"({"objects": [{"template": "t8.json"}]})", "level.json", content, error));
    // The returned error gives only the outermost step, the reference in level.json that could not
    // be loaded. The cause deeper down is looked for in the log.
    EXPECT_NE(error.find("level.json: /objects/0/template: cannot load template t8.json"), std::string::npos) << error;
    // Both fragments must occur in the same log entry, so the place inside t4.json and the reason
    // are reported together. Other entries may surround it.
    bool named = false;
    for (const LogEntry& e : world.log().entries())
        named |= e.text.find("t4.json: /root/children/") != std::string::npos &&
                 e.text.find("makes more than 5000 objects, templates expanded (the limit objects)") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(world.objectCount(), 0u);
}

// One bad field and the complaint it must cause. `problem` is a std::string so that the tests can
// append it to a literal path with +, which two C strings would not allow.
struct NonsenseValue {
    const char* type;
    const char* fields;
    std::string problem;  // after "/objects/0/components/0/fields/"
};

// Keep one fault per row, because the in-play test expects exactly one log entry for each. The
// capsule height row must stay last, because that test reads its warning again after the loop. The
// mass 3.4e38 still fits in a float, so it is the range rule that refuses it and not the number
// conversion.
const std::vector<NonsenseValue> kNonsense = {
    {"Rigidbody", R"({"mass": -180})", "mass: -180: must be above 0 and at most 1e+09"},
    {"Rigidbody", R"({"mass": 0})", "mass: 0: must be above 0 and at most 1e+09"},
    {"Rigidbody", R"({"mass": 3.4e38})", "mass: 3.4e+38: must be above 0 and at most 1e+09"},
    {"BoxCollider", R"({"size": [1, -1, 1]})", "size: [1,-1,1]: every component must be above 0 and at most 1e+07"},
    {"BoxCollider", R"({"size": [0, 0, 0]})", "size: [0,0,0]: every component must be above 0"},
    {"SphereCollider", R"({"radius": -0.5})", "radius: -0.5: must be above 0"},
    {"CapsuleCollider", R"({"direction": 7})", "direction: 7: must be from 0 to 2"},
    {"CapsuleCollider", R"({"height": -2})", "height: -2: must be from 0 to 1e+07"},
};

// With `strictValues` on, each row makes the read fail, and the complaint arrives as the returned
// error.
TEST(NonsenseValues, AreErrorsWhenValidating) {
    WorldSettings s = IsolatedWorldSettings();
    s.strictValues = true;
    World world(s);
    for (const NonsenseValue& c : kNonsense) {
        SCOPED_TRACE(c.fields);
        SceneFileContent content;
        std::string error;
        EXPECT_FALSE(ReadSceneText(world, OneComponent(c.type, c.fields), "level.json", content, error));
        // rfind with position 0 can match only at the very start, so this is a prefix test. Rows
        // may therefore stop early, as "radius: -0.5: must be above 0" does, whatever the message
        // says next.
        EXPECT_EQ(error.rfind("level.json: /objects/0/components/0/fields/" + c.problem, 0), 0u) << error;
    }
}

// The same rows with default settings: the read succeeds, the complaint moves to the log, and the
// field holds the value a new component has.
TEST(NonsenseValues, InPlayWarnAndKeepTheDefault) {
    World world(IsolatedWorldSettings());
    for (const NonsenseValue& c : kNonsense) {
        SCOPED_TRACE(c.fields);
        // Emptied for each row, so that the count of one below belongs to this row alone.
        world.log().Clear();
        SceneFileContent content;
        std::string error;
        ASSERT_TRUE(ReadSceneText(world, OneComponent(c.type, c.fields), "level.json", content, error)) << error;
        ASSERT_EQ(world.log().entries().size(), 1u);
        EXPECT_EQ(world.log().entries()[0].text.rfind("level.json: /objects/0/components/0/fields/" + c.problem, 0), 0u)
            << world.log().entries()[0].text;
        SceneObject& o = *content.roots[0];
        // A row creates a single component type, so one of these four blocks applies and the
        // others are skipped. A new table row of another type would need its own block, or its
        // safe value would go unchecked.
        if (auto* b = o.GetComponent<Rigidbody>()) {
            EXPECT_EQ(b->mass, 1.0f);
        }
        if (auto* b = o.GetComponent<BoxCollider>()) {
            EXPECT_EQ(b->size, Vector3::One());
        }
        if (auto* b = o.GetComponent<SphereCollider>()) {
            EXPECT_EQ(b->radius, 0.5f);
        }
        if (auto* b = o.GetComponent<CapsuleCollider>()) {
            EXPECT_EQ(b->direction, 1);
            EXPECT_EQ(b->height, 2.0f);
        }
        DiscardDormant(world, content.roots);
    }
    // The log still holds the last row's warning, for the capsule height. It must also say which
    // value was used instead, here 2.
    EXPECT_NE(world.log().entries()[0].text.find("; using 2"), std::string::npos) << world.log().entries()[0].text;
}

// Follows the replaced values into the simulation: a ground of size zero and a ball of negative
// mass must still collide and come to rest.
TEST(NonsenseValues, ABodyDroppedOnAZeroSizeGroundLandsOnTheSafeSize) {
    World world(IsolatedWorldSettings());
    SceneFileContent content;
    std::string error;
    ASSERT_TRUE(ReadSceneText(world, R"({"objects": [
        {"name": "Ground", "components": [{"type": "BoxCollider", "fields": {"size": [0, 0, 0]}}]},
        {"name": "Ball", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "fields": {"mass": -180}}, {"type": "SphereCollider", "fields": {"radius": 0.25}}]}
    ]})", "ground.json", content, error)) << error;
    // Both roots are attached before either is awakened, so the ground and the ball are in the
    // world together when the first one wakes.
    for (SceneObject* o : content.roots) world.AttachRoot(*o);
    for (SceneObject* o : content.roots) world.Awaken(*o);
    // 150 ticks of 0.02 s make 3 s. The ball's centre falls 2.25 m, from 3 to 0.5 + 0.25 = 0.75,
    // which leaves ample time to settle.
    for (int i = 0; i < 150; ++i) world.Tick(1.0f / 50);
    // The ground keeps its default 1 m cube, top at 0.5; the ball rests on it.
    EXPECT_NEAR(world.Find("Ball")->transform().position().y, 0.75f, 0.05f);
    // One warning for the ground's size and one for the ball's mass; the radius of 0.25 is valid.
    // Counting after the run also shows that the ticks do not repeat them.
    EXPECT_EQ(world.log().CountContaining(LogLevel::Warning, "ground.json: /objects/"), 2u);
}

}  // namespace
}  // namespace engine::testing
