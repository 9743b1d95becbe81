// `rivlo types` tells what a scene file may set and what a trace may read.
#include <gtest/gtest.h>

#include "engine/scene/type_registry.hpp"
#include "game_registry.hpp"
#include "list_types.hpp"
#include "support/test_world.hpp"

namespace rivlo::app {
namespace {

TEST(TypesCommand, ListsStateBesideFieldsMarkedAsSuch) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ListTypes({"RivloBikeController", "Rigidbody"}), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("RivloBikeController: The motorbike"), std::string::npos) << out;
    // This position is where the next two searches start, so the state names must stand after the
    // heading and not merely somewhere in the output.
    const std::size_t readOnly = out.find("read-only state (trace with --fields):");
    ASSERT_NE(readOnly, std::string::npos) << out;
    EXPECT_NE(out.find("speed (float)", readOnly), std::string::npos);
    EXPECT_NE(out.find("bikeIsGrounded (bool)", readOnly), std::string::npos);
    // The quotes tell the two forms apart: the state line has speed without them, and a name such
    // as maxSpeed cannot match either.
    EXPECT_EQ(out.find("\"speed\""), std::string::npos) << "state is not offered as a serialized field";
    EXPECT_NE(out.find("set from input scripts): velocity (Vector3), angularVelocity (Vector3)"), std::string::npos) << out;
}

TEST(TypesCommand, EveryComponentTypeHasADescription) {
    engine::World world(engine::testing::IsolatedWorldSettings());
    RegisterGameTypes(world.types());
    // The loop asks the registry and not a list kept here, so a newly registered component type is
    // checked too. Its description must be a single line.
    for (const engine::TypeInfo* type : world.types().all()) {
        EXPECT_FALSE(type->description.empty()) << type->name;
        EXPECT_EQ(type->description.find('\n'), std::string::npos) << type->name;
    }
}

}  // namespace
}  // namespace rivlo::app
