// `rivlo validate` on the composer's scene data: each bad value named with the file and its
// JSON path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/rivlo_program.hpp"

namespace fs = std::filesystem;

// The program runs as a process of its own, so its exit status and its printed text are all the
// test can look at. One run must report all three bad values, so validation has to go on after the
// first problem and into the second object.
TEST(TerrainValidate, NamesTheFileAndPathOfBadComposerFields) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    // The process id keeps test processes that run at the same time from writing over each other's
    // log.
    const fs::path log = fs::path(::testing::TempDir()) / ("rivlo-validate-" + std::to_string(getpid()) + ".txt");
    const std::string command = rivlo_test_support::RivloCommand() + " validate " + RIVLO_SOURCE_DIR +
                                "/tests/app/bad_geoloom_scene.json >" + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, and WEXITSTATUS has a meaning only when the process ended
    // by itself.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("bad_geoloom_scene.json: /objects/0/components/0/fields/options/settings/terrainSearchMethod: "
                        "\"Everywhere\" is not one of Hierarchy, AllInScene"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/objects/0/components/0/fields/options/settings/maxHeightSaveBackPerFrame: must be a whole number"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/objects/1/components/0/fields/mode: \"Sideways\" is not one of Directional, Spherical"),
              std::string::npos)
        << text;
}
