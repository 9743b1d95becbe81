// Scene files as authors write them: every kind of field, references, event listeners,
// template instances with overrides, and malformed files.
#include <gtest/gtest.h>

#include "engine/scene/field_json.hpp"
#include "engine/scene/template.hpp"
#include "scene_fixture.hpp"

namespace engine::testing {
namespace {

// Feeds scene JSON to the reader and checks the objects, references and error texts that come out.
// Each test builds its own World and registers Counter and Gadget before any text is read, because
// the JSON names components by type. Text that should load goes through LoadSceneText, which also
// attaches and awakens the roots; text that should fail goes straight to ReadSceneText, so that
// the error and the untouched world can be examined. kScene serves both the field-by-field check
// and the write-and-read-back check.
const char* kScene = R"({
  "scene": "garage",
  "objects": [
    {"name": "Counter", "components": [{"type": "Counter", "fields": {"step": 3}}]},
    {"name": "Rig", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": 8, "tag": "Player",
     "components": [{"type": "Gadget", "fields": {
        "speed": 7, "armed": true, "label": "front", "offset": {"x": 1, "z": 2}, "tint": "#FF000080",
        "mood": "Angry", "limits": {"high": 9}, "weights": [0.5, 0.25], "response": [[0, 1], [2, 3]],
        "mask": [0, 8], "target": "Rig/Wheel", "counter": "Counter",
        "onFire": [{"object": "Counter", "component": "Counter", "operation": "Add"},
                   {"object": "Counter", "component": "Counter", "operation": "AddAmount", "argument": 10}]}}],
     "children": [{"name": "Wheel", "position": [0, 0, 1], "active": false}]}
  ]})";

// Rig names its own child Wheel as a target in a component listed before the children, so a
// reference can't be bound while its component is being read; the objects have to exist first.
TEST(SceneFile, ReadsEveryKindOfFieldAndResolvesReferences) {
    World world(TestWorldSettings("scene-file"));
    RegisterTestTypes(world);
    LoadSceneText(world, kScene);

    SceneObject* rig = world.Find("Rig");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->layer(), 8);
    EXPECT_EQ(rig->tag(), "Player");
    EXPECT_EQ(world.FindWithTag("Player"), rig);
    Gadget* g = rig->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->speed, 7);
    EXPECT_TRUE(g->armed);
    EXPECT_EQ(g->label, "front");
    // Gadget's default offset is (0, 1, 0), so a y of 0 shows that the file replaces the whole
    // vector. The nested limits below behave differently and merge member by member.
    EXPECT_EQ(g->offset, (Vector3{1, 0, 2})) << "missing members of a vector are zero";
    // The last two hex digits of the tint are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(g->tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(g->mood, Mood::Angry);
    EXPECT_EQ(g->limits.low, -1) << "a field missing from the file keeps its default";
    EXPECT_EQ(g->limits.high, 9);
    EXPECT_EQ(g->weights, (std::vector<float>{0.5f, 0.25f}));
    // The keys (0, 1) and (2, 3) put time 1 halfway between them, hence the value 2.
    EXPECT_NEAR(g->response.Evaluate(1), 2, 1e-5f);
    // The file lists layer numbers, not bits: [0, 8] becomes 1 + 256 = 257.
    EXPECT_EQ(g->mask.value, (1u << 0) | (1u << 8));
    ASSERT_NE(g->target, nullptr);
    EXPECT_EQ(g->target->sceneObject().name(), "Wheel");
    EXPECT_FALSE(g->target->sceneObject().activeInHierarchy());
    // Rig stands at x = 1, and a yaw of 90 degrees turns Wheel's local (0, 0, 1) into (1, 0, 0),
    // so the world x is 1 + 1 = 2.
    EXPECT_NEAR(g->target->position().x, 2, 1e-5f) << "the child's local z turned by the parent's yaw";

    Counter* counter = world.Find("Counter")->GetComponent<Counter>();
    EXPECT_EQ(g->counter, counter);
    // One Invoke runs both listeners on a count that starts at 0. Had the step from the file been
    // lost, the default step of 1 would give 11.
    g->onFire.Invoke();
    EXPECT_EQ(counter->count, 13) << "Add adds the step (3), AddAmount its fixed argument (10)";
}

// The template writes its target as Rig/Wheel, yet the instances are renamed A and B. The path
// therefore has to be resolved within each instance; a lookup by name in the world would find no
// Rig at all.
TEST(SceneFile, TemplateInstancesApplyOverridesAndStayIndependent) {
    World world(TestWorldSettings("scene-template"));
    RegisterTestTypes(world);
    // The template must be on disk before the scene text is read, since the scene refers to it by
    // its path in the asset folder.
    WriteFile(world.assets().Resolve("templates/rig.json"), R"({"root": {"name": "Rig",
        "components": [{"type": "Gadget", "fields": {"target": "Rig/Wheel", "speed": 1}}],
        "children": [{"name": "Wheel"}]}})");
    // An override without a path applies to the root of the instance, and "Wheel" is a path
    // relative to that root. Name and position stand beside the template key and need no override.
    LoadSceneText(world, R"({"objects": [
        {"template": "templates/rig.json", "name": "A"},
        {"template": "templates/rig.json", "name": "B", "position": [5, 0, 0],
         "overrides": [{"component": "Gadget", "fields": {"speed": 4}}, {"path": "Wheel", "active": false}]}]})");

    Gadget* a = world.Find("A")->GetComponent<Gadget>();
    Gadget* b = world.Find("B")->GetComponent<Gadget>();
    EXPECT_EQ(a->speed, 1);
    EXPECT_EQ(b->speed, 4);
    EXPECT_EQ(&a->target->sceneObject(), world.Find("A/Wheel")) << "each instance points at its own wheel";
    EXPECT_EQ(&b->target->sceneObject(), world.Find("B/Wheel"));
    EXPECT_FALSE(world.Find("B/Wheel")->activeSelf());
    EXPECT_TRUE(world.Find("A/Wheel")->activeSelf());
    EXPECT_EQ(world.Find("B")->transform().position(), (Vector3{5, 0, 0}));
}

struct BadCase {
    const char* text;
    const char* expected;  // part of the message
};

// Locations are slash-separated keys and zero-based indices: /objects/0/children/0/position is the
// position of the first child of the first object. Text that can't be parsed has no such path, so
// the last case expects only the file name.
TEST(SceneFile, MalformedFilesNameTheLocationAndLeaveNothingBehind) {
    // The three reference cases fail at different depths: target names an object that doesn't
    // exist, counter an object that exists but lacks the component, and onFire a component that
    // exists but lacks the operation.
    const BadCase cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"speed": "fast"}}]}]})",
         "test.json: /objects/0/components/0/fields/speed: must be a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type: unknown component type \"Nope\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"sped": 1}}]}]})", "Gadget has no field \"sped\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"target": "Missing"}}]}]})", "/fields/target: no object \"Missing\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"mood": "Sad"}}]}]})", "\"Sad\" is not one of Calm, Angry"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"counter": "A"}}]}]})", "A has no Counter component"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"onFire": [{"object": "A", "component": "Gadget", "operation": "Boom"}]}}]}]})",
         "Gadget has no public operation \"Boom\""},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [1, 2]}]}]})", "/objects/0/children/0/position: needs 3 numbers"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour: unknown key"},
        {R"({"objects": [{"template": "missing.json"}]})", "/objects/0/template: cannot load template missing.json"},
        {R"({"objects": [{"name": "A"},)", "test.json: not valid JSON"},
    };
    for (const BadCase& c : cases) {
        // A fresh world for each case ties the object count of zero below to this text alone.
        World world(TestWorldSettings("scene-bad"));
        RegisterTestTypes(world);
        SceneFileContent content;
        std::string error;
        EXPECT_FALSE(ReadSceneText(world, c.text, "test.json", content, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
        EXPECT_TRUE(content.roots.empty());
        EXPECT_EQ(world.objectCount(), 0u) << "nothing half-loaded for " << c.text;
    }
}

// Turns a live Gadget into JSON, wraps it in a new object and loads that beside the original.
// LoadSceneText attaches roots without removing the old ones, so the original stays alive, and the
// copy's references must find the very same Wheel and Counter.
TEST(SceneFile, WrittenFieldsReadBackToTheSameValues) {
    World world(TestWorldSettings("scene-write-read"));
    RegisterTestTypes(world);
    LoadSceneText(world, kScene);
    Gadget& original = *world.Find("Rig")->GetComponent<Gadget>();
    // Neither 0.1 nor 0.001 has an exact binary form, so writing too few digits would bring back a
    // different float and fail the exact comparison.
    original.offset = {0.1f, -2.5f, 1e-3f};
    // The result holds the members without enclosing braces; the text around it supplies them.
    const std::string fields = FieldsToJson(original.type(), &original);
    LoadSceneText(world, std::string(R"({"objects": [{"name": "Copy", "components": [{"type": "Gadget", "fields": {)") +
                             fields + "}}]}]}");
    Gadget& copy = *world.Find("Copy")->GetComponent<Gadget>();
    EXPECT_EQ(copy.speed, original.speed);
    EXPECT_EQ(copy.label, original.label);
    EXPECT_EQ(copy.offset, original.offset) << "floats keep every bit through their shortest text";
    EXPECT_EQ(copy.tint.a, original.tint.a);
    EXPECT_EQ(copy.mood, original.mood);
    EXPECT_EQ(copy.limits.high, original.limits.high);
    EXPECT_EQ(copy.weights, original.weights);
    EXPECT_EQ(copy.response, original.response);
    EXPECT_EQ(copy.mask, original.mask);
    EXPECT_EQ(copy.target, original.target);
    EXPECT_EQ(copy.counter, original.counter);
    EXPECT_EQ(copy.onFire.listenerCount(), 2u);
    // Nothing was invoked earlier in this test, so the count goes from 0 to 13 through the copy's
    // listeners alone.
    copy.onFire.Invoke();
    EXPECT_EQ(original.counter->count, 13) << "both listeners, the fixed argument included";
}

// Two faults sit in one component and a third in another object. Reading must go on past the first
// within the same fields and also into the next object, or the later searches find nothing.
TEST(SceneFile, EveryProblemOfAFileIsListed) {
    World world(TestWorldSettings("scene-all-problems"));
    RegisterTestTypes(world);
    SceneFileContent content;
    std::string error;
    EXPECT_FALSE(ReadSceneText(world, R"({"objects": [
        {"name": "A", "components": [{"type": "Gadget", "fields": {"speed": "fast", "armed": 3}}]},
        {"name": "B", "components": [{"type": "Nope"}]}]})",
                               "two.json", content, error));
    EXPECT_NE(error.find("two.json: /objects/0/components/0/fields/speed: must be a number"), std::string::npos) << error;
    EXPECT_NE(error.find("two.json: /objects/0/components/0/fields/armed: must be true or false"), std::string::npos) << error;
    EXPECT_NE(error.find("two.json: /objects/1/components/0/type: unknown component type"), std::string::npos) << error;
    EXPECT_EQ(world.objectCount(), 0u);
}

}  // namespace
}  // namespace engine::testing
