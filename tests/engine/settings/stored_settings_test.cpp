/*
 * Checks that StoredSettings returns saved values after a reload and gives the fallback for
 * missing or unfit ones, and that QualityLevels clamps its index and reports a change. Reloads go
 * through a second store on the same path, so the values have to come from disk. The Log passed to
 * each store shows whether reading went without complaint.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/settings/stored_settings.hpp"

namespace engine {
namespace {

// Returns a path with no file and no .tmp neighbour from an earlier run. It does not create the
// folder, so the corrupt-file test does that itself before writing.
std::filesystem::path FreshFile(const char* name) {
    auto p = std::filesystem::path(::testing::TempDir()) / "rivlo-settings-test" / name;
    std::filesystem::remove_all(p.parent_path() / name);
    std::filesystem::remove(std::filesystem::path(p) += ".tmp");
    return p;
}

TEST(StoredSettings, ValuesSurviveASaveAndReload) {
    auto file = FreshFile("roundtrip.json");
    Log log;
    {
        StoredSettings s(file, log);
        EXPECT_EQ(s.GetInt("QualityLevel", 2), 2) << "missing keys give the fallback";
        s.SetInt("QualityLevel", 0);
        s.SetFloat("Volume", 0.25f);
        s.SetString("Player", "Ayla");
        ASSERT_TRUE(s.Save());
    }
    StoredSettings again(file, log);
    EXPECT_EQ(again.GetInt("QualityLevel", 2), 0);
    // 0.25 is exact in binary, so the trip through text can be compared without a tolerance.
    EXPECT_EQ(again.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(again.GetString("Player"), "Ayla");
    EXPECT_EQ(again.GetInt("Player", 5), 5) << "a value of another kind gives the fallback";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file) += ".tmp"));
    EXPECT_EQ(log.entries().size(), 0u);
}

TEST(StoredSettings, ACorruptFileIsReportedOnceAndReplacedOnSave) {
    auto file = FreshFile("corrupt.json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{\"QualityLevel\": 1,";  // cut off mid-write by an older version
    Log log;
    StoredSettings s(file, log);
    EXPECT_EQ(s.GetInt("QualityLevel", 2), 2);
    // The second read repeats the fallback but must not add a second warning.
    EXPECT_EQ(s.GetInt("QualityLevel", 2), 2);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "is not a JSON object"), 1u);
    s.SetInt("QualityLevel", 1);
    ASSERT_TRUE(s.Save());
    Log fresh;
    EXPECT_EQ(StoredSettings(file, fresh).GetInt("QualityLevel"), 1);
    // An empty log shows that the save left a file that parses again.
    EXPECT_EQ(fresh.entries().size(), 0u);
}

TEST(QualityLevels, SetClampsAndNotifies) {
    QualityLevels q({"Low", "Medium", "High"}, 2);
    // Not a valid level, so the 0 seen later can only come from the callback.
    int notified = -1;
    q.onChanged = [&](int l) { notified = l; };
    q.Set(0);
    EXPECT_EQ(q.currentName(), "Low");
    EXPECT_EQ(notified, 0);
    q.Set(9);
    // Three names give indices 0 to 2, so 9 ends at 2.
    EXPECT_EQ(q.current(), 2);
}

}  // namespace
}  // namespace engine
