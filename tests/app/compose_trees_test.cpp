// `rivlo compose` reports each tile's tree count and writes its trees beside the maps as CSV.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/rivlo_program.hpp"

namespace fs = std::filesystem;

TEST(ComposeCommand, ReportsTreesPerTileAndWritesTheirPositions) {
    if (!fs::exists(rivlo_test_support::RivloProgram())) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path out = fs::path(::testing::TempDir()) / ("rivlo-compose-trees-" + std::to_string(getpid()));
    // Clears what an earlier run left behind, since a failed ASSERT returns before the removal at
    // the end.
    fs::remove_all(out);
    const std::string command = rivlo_test_support::RivloCommand() + " --assets " + RIVLO_SOURCE_DIR +
                                "/assets compose --scene " + RIVLO_SOURCE_DIR + "/tests/app/compose_trees_scene.json --out " +
                                out.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream summaryFile(out / "summary.json");
    const nlohmann::json summary = nlohmann::json::parse(summaryFile);
    ASSERT_EQ(summary["tiles"].size(), 2u);
    for (const nlohmann::json& tile : summary["tiles"]) {
        // round(4² · 512 · 0.064²) candidates on a 64 m tile, every one a tree without filters.
        EXPECT_EQ(tile["trees"], 34) << tile["path"];
        std::ifstream csv(out / tile["files"]["trees"].get<std::string>());
        std::string header, line;
        // The header is taken off first, so that the loop counts trees only.
        std::getline(csv, header);
        EXPECT_EQ(header, "x,y,z,prototype,widthScale,heightScale,rotation");
        int lines = 0;
        const float x0 = tile["position"][0].get<float>();
        while (std::getline(csv, line)) {
            ++lines;
            std::istringstream fields(line);
            float x = 0;
            char comma = 0;
            // Only the first column is read. It is a world position, not a fraction of the tile,
            // so it must lie within the 64 m that start at the tile's own x.
            fields >> x >> comma;
            EXPECT_GE(x, x0);
            EXPECT_LE(x, x0 + 64.0f);
        }
        // The rows must agree with the count in the summary, which is reported separately.
        EXPECT_EQ(lines, 34);
    }
    fs::remove_all(out);
}
