// Stamp data in scene files: what the reader refuses (naming the file and the JSON path), and
// filter sets of older versions upgraded as they are read.
#include <gtest/gtest.h>

#include <fstream>

#include "stamps_world.hpp"
#include "terrain/core/falloff_override.hpp"
#include "terrain/core/filter_set.hpp"
#include "terrain/core/paint_falloff_area.hpp"

namespace rivlo {
namespace {

// A component that holds a filter set, as texture and spawner stamps do.
class FilterSetHolder : public engine::Component {
public:
    // The name that the "type" entry of a component in the scene text must match.
    static constexpr const char* kTypeName = "FilterSetHolder";
    FilterSet filterSet;
    // Reflection ties the JSON key to the member, which is why the error paths below contain
    // fields/filterSet.
    static void Reflect(engine::Reflector<FilterSetHolder>& r) {
        r.Field("filterSet", &FilterSetHolder::filterSet);
    }
};

struct StampSceneFiles : ::testing::Test, testing::StampsWorld {
    // The StampsWorld base is constructed before this body runs, so the game's types are already
    // registered; the holder has to join them before a scene that names it is read.
    StampSceneFiles() { world.types().Register<FilterSetHolder>(); }

    // Reads a scene file the way `rivlo validate` does; the reader's message, or empty.
    std::string ReadFile(const std::string& name, const std::string& json) {
        // Every call with the same name overwrites the previous file. The temporary stream is
        // destroyed at the end of its statement, which flushes and closes the file before the
        // reader opens it.
        const std::filesystem::path file = world.config().assetRoot / name;
        std::ofstream(file) << json;
        engine::SceneFileContent content;
        std::string error;
        const bool ok = engine::ReadSceneFile(world, file, content, error);
        // The objects read here are not attached or awakened, so they are discarded whether or not
        // the read succeeded, and many files can be read in the same world.
        engine::DiscardDormant(world, content.roots);
        return ok ? std::string() : error;
    }
};

// The fields argument must be a complete JSON object. The component is the first one of the first
// child of the first root, hence the prefix /objects/0/children/0/components/0/fields in reported
// paths.
std::string Scene(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"name": "Terrain", "children": [{"name": "Stamp", "components": [{"type": ")" +
           type + R"(", "fields": )" + fields + "}]}]}]}";
}

// Messages are searched for substrings, so a case may give the full JSON path, as the first one
// does, or just its tail.
TEST_F(StampSceneFiles, BadStampDataIsRefusedWithFileAndPath) {
    const struct {
        const char* type;
        const char* fields;
        const char* path;
        const char* problem;
    } cases[] = {
        {"FalloffOverride", R"({"filter": {"filterType": "Circle"}})",
         "/objects/0/children/0/components/0/fields/filter/filterType",
         "\"Circle\" is not one of Global, Box, Range, Texture, SplineArea, PaintMask"},
        {"FalloffOverride", R"({"filter": {"easing": {"blend": "Bouncy"}}})",
         "fields/filter/easing/blend", "is not one of"},
        {"FalloffOverride", R"({"filter": {"noise": {"noiseType": 9}}})",
         "fields/filter/noise/noiseType", "no such value 9"},
        {"FalloffOverride", R"({"filter": {"falloffRange": "wide"}})", "fields/filter/falloffRange",
         ""},
        {"PaintFalloffArea", R"({"clampOutsideOfBounds": 1})", "fields/clampOutsideOfBounds",
         "must be true or false"},
        {"PaintFalloffArea", R"({"paintMask": {"size": 300}})", "fields/paintMask/size",
         "no such value 300"},
        {"PaintFalloffArea", R"({"paintMask": {"size": "k2048"}})", "fields/paintMask/size",
         "is not one of k64, k128, k256, k512, k1024"},
        {"FilterSetHolder", R"({"filterSet": {"slopeFilter": {"filterType": "Spline"}}})",
         "fields/filterSet/slopeFilter/filterType", "is not one of Simple, Curve"},
        {"FilterSetHolder", R"({"filterSet": {"weight2NoiseOp": "Divide"}})",
         "fields/filterSet/weight2NoiseOp", "is not one of"},
        {"FilterSetHolder", R"({"filterSet": {"textureFilters": [{"weight": "heavy"}]}})",
         "fields/filterSet/textureFilters/0/weight", "must be a number"},
    };
    for (const auto& c : cases) {
        const std::string error = ReadFile("bad-stamp.json", Scene(c.type, c.fields));
        EXPECT_NE(error.find("bad-stamp.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    // The counterpart to the refusals: a size given by a listed name reads without a message.
    EXPECT_EQ(ReadFile("good-stamp.json",
                       Scene("PaintFalloffArea", R"({"paintMask": {"size": "k1024"}})")),
              "");

    // A falloff names its paint area and spline area by object path.
    const std::string areas = R"({"objects": [{"name": "Terrain", "children": [
        {"name": "Area", "components": [{"type": "PaintFalloffArea", "fields": {"clampOutsideOfBounds": false}}]},
        {"name": "Override", "components": [{"type": "FalloffOverride", "fields": {"filter": {"paintArea": "Terrain/)";
    // The shared text stops inside the paintArea string, right after "Terrain/", so each use
    // appends the object's name and all the closing brackets.
    EXPECT_EQ(ReadFile("areas.json", areas + R"(Area"}}}]}]}]})"), "");
    const std::string missing = ReadFile("areas.json", areas + R"(Nowhere"}}}]}]}]})");
    EXPECT_NE(missing.find("fields/filter/paintArea: no object \"Terrain/Nowhere\""),
              std::string::npos)
        << missing;
    // Reading alone only proves that the path resolves. Loading makes the scene live, so the
    // reference can be compared with the address of the actual component.
    ASSERT_EQ(Load(areas + R"(Area"}}}]}]}]})"), "");
    EXPECT_EQ(Get<FalloffOverride>("Terrain/Override").filter.paintArea,
              &Get<PaintFalloffArea>("Terrain/Area"));
    EXPECT_FALSE(Get<PaintFalloffArea>("Terrain/Area").clampOutsideOfBounds);
}

// The expected numbers are the stored ones times 90/57: 18 becomes 28.42 and 4 becomes 6.316. In
// the version 1 case, -5 scales to -7.9 and is clamped to 0, while 80 and 60 scale to 126.3 and
// 94.7 and are clamped to 90. Version 2 values pass through even when they lie outside 0 to 90.
TEST_F(StampSceneFiles, OlderFilterSetsAreUpgradedAsTheyAreRead) {
    const struct {
        const char* name;
        const char* slope;
        engine::Vector2 range, smoothness;
    } cases[] = {
        {"version 0 (also when the file gives none)",
         R"("slopeFilter": {"range": [0, 18], "smoothness": [4, 4]})",
         {0, 28.421053f},
         {6.315790f, 6.315790f}},
        {"version 1, clamped to 0 … 90",
         R"("version": 1, "slopeFilter": {"range": [-5, 80], "smoothness": [4, 60]})",
         {0, 90},
         {6.315790f, 90}},
        {"version 2 unchanged",
         R"("version": 2, "slopeFilter": {"range": [-5, 80], "smoothness": [4, 60]})",
         {-5, 80},
         {4, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads a root called Terrain, so the previous one is destroyed at once; the
        // lookup by path below then finds this case's object.
        if (engine::SceneObject* previous = world.Find("Terrain"))
            world.DestroyImmediate(*previous);
        ASSERT_EQ(
            Load(Scene("FilterSetHolder", std::string(R"({"filterSet": {)") + c.slope + "}}")), "");
        const FilterSet& fs = Get<FilterSetHolder>("Terrain/Stamp").filterSet;
        // Whatever version was read, the set in memory carries the current one.
        EXPECT_EQ(fs.version, 2);
        EXPECT_NEAR(fs.slopeFilter.range.x, c.range.x, 1e-4f);
        EXPECT_NEAR(fs.slopeFilter.range.y, c.range.y, 1e-4f);
        EXPECT_NEAR(fs.slopeFilter.smoothness.x, c.smoothness.x, 1e-4f);
        EXPECT_NEAR(fs.slopeFilter.smoothness.y, c.smoothness.y, 1e-4f);
        EXPECT_EQ(fs.angleFilter.range.y, 90);  // other filters are left as they are
    }
    // A filter set made in code is current data: nothing is rescaled.
    FilterSet made;
    // The same 18 becomes 28.42 when read from a version 0 file, because the upgrade belongs to
    // reading and not to construction.
    EXPECT_EQ(made.slopeFilter.range.y, 18);
}

}  // namespace
}  // namespace rivlo
