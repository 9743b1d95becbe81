// The settings file is shared with other versions and other processes: what the store does
// not understand survives, a corrupt file is kept aside, and concurrent saves never tear it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/settings/stored_settings.hpp"
#include "support/test_world.hpp"

namespace engine {
namespace {

// Feeds StoredSettings hand-written JSON through a real file, then checks the values it returns,
// the warnings in its Log and the bytes left on disk. SettingsFile wipes the test folder first, so
// a .corrupt file left by one test cannot satisfy another, and for an empty text it returns the
// path without creating the file. The last test runs two stores against one file from separate
// threads while a third thread reads it.
std::filesystem::path SettingsFile(const std::string& text) {
    const auto dir = testing::TestFolder("settings");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "settings.json";
    if (!text.empty()) std::ofstream(file, std::ios::binary) << text;
    return file;
}

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string, which the polling reader below relies on.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SettingsSurvival, ACorruptFileIsMovedAsideAndReportedBeforeTheDefaultsAreUsed) {
    // Valid JSON except for the missing closing brace, so the whole file fails to parse although
    // each value in it looks readable.
    const std::string broken = "{\"QualityLevel\": 1, \"Volume\": 0.5, \"Name\": \"Ayla\"";
    const auto file = SettingsFile(broken);
    Log log;
    StoredSettings s(file, log);
    EXPECT_EQ(s.GetInt("QualityLevel", 2), 2);
    ASSERT_EQ(log.CountContaining(LogLevel::Warning, "moved to " + file.string() + ".corrupt"), 1u);
    EXPECT_EQ(Read(std::filesystem::path(file) += ".corrupt"), broken);
    s.SetInt("QualityLevel", 0);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Read(std::filesystem::path(file) += ".corrupt"), broken) << "the save leaves the old file alone";
}

TEST(SettingsSurvival, AnOutOfRangeNumberCostsOnlyItsKey) {
    // 1e400 is beyond the range of a double, and 4294967297 is 2^32 + 1, which would become 1 if
    // cut to 32 bits.
    const auto file = SettingsFile(R"({"Volume": 1e400, "QualityLevel": 4294967297, "Music": 0.75, "Name": "Ayla", "Low": 0})");
    Log log;
    StoredSettings s(file, log);
    EXPECT_EQ(s.GetFloat("Volume", 1.0f), 1.0f);
    EXPECT_EQ(s.GetInt("QualityLevel", 2), 2) << "not cut down to 1";
    EXPECT_EQ(s.GetFloat("Music"), 0.75f);
    EXPECT_EQ(s.GetString("Name"), "Ayla");
    // A stored zero is a value like others: it must win over the fallback of 5.
    EXPECT_EQ(s.GetInt("Low", 5), 0);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "\"Volume\" is out of range"), 1u);
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "\"QualityLevel\": 4294967297 is out of range"), 1u);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(file) += ".corrupt"));
}

TEST(SettingsSurvival, ValuesOfKindsTheStoreDoesNotModelAreWrittenBackAsTheyWere) {
    const auto file = SettingsFile(
        R"({"Flags": {"a": [1, true, null]}, "On": true, "List": [1, 2.5, "x"], "Nothing": null, "Big": 4294967297})");
    Log log;
    {
        StoredSettings s(file, log);
        s.SetInt("QualityLevel", 1);
        ASSERT_TRUE(s.Save());
    }
    const nlohmann::json saved = nlohmann::json::parse(Read(file));
    // Compares parsed values, so key order and spacing may change. Big has to come back exact,
    // although it is too large for GetInt.
    EXPECT_EQ(saved, nlohmann::json::parse(R"({"Flags": {"a": [1, true, null]}, "On": true, "List": [1, 2.5, "x"],
                                               "Nothing": null, "Big": 4294967297, "QualityLevel": 1})"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "only the number out of range is reported";
}

TEST(SettingsSurvival, TwoProcessesSavingAtOnceNeverFailNorTearTheFile) {
    const auto file = SettingsFile("");
    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, torn{0}, reads{0};
    // Each saver has a Log and a store of its own, as two processes would; the file is what they
    // share. They write different keys, Writer1 and Writer2.
    auto saver = [&](int id) {
        Log log;
        StoredSettings s(file, log);
        for (int i = 0; i < 150; ++i) {
            s.SetInt("Writer" + std::to_string(id), i);
            if (!s.Save()) ++failures;
        }
    };
    std::thread reader([&] {
        while (!done) {
            const std::string text = Read(file);
            // Until the first save the file does not exist and Read returns nothing; such reads
            // count neither as reads nor as torn.
            if (text.empty()) continue;
            ++reads;
            if (!nlohmann::json::accept(text)) ++torn;
        }
    });
    std::thread a(saver, 1), b(saver, 2);
    a.join();
    b.join();
    // Set after both savers have been joined, so the reader keeps polling through all 300 saves.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    // Counts everything beside settings.json: a temporary file left by a save, or a .corrupt one,
    // which would mean a store had met a file it could not parse.
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        leftovers += e.path().filename() != "settings.json";
    EXPECT_EQ(leftovers, 0);
}

}  // namespace
}  // namespace engine
