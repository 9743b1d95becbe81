#pragma once
// World settings for tests: each test gets a folder of its own for stored settings and
// assets, because ctest runs tests as parallel processes (and other builds' test runs may share
// the machine's temporary folder: the process id keeps theirs apart).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/scene/world.hpp"

namespace engine::testing {

inline std::filesystem::path TestFolder(const std::string& name = "world") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
    return std::filesystem::path(::testing::TempDir()) / ("rivlo-tests-" + std::to_string(::getpid())) / test / name;
}

inline WorldSettings IsolatedWorldSettings(const std::string& name = "world") {
    const std::filesystem::path dir = TestFolder(name);
    WorldSettings s;
    s.settingsFile = dir / "settings.json";
    s.assetRoot = dir / "assets";
    std::filesystem::remove_all(s.assetRoot);
    std::filesystem::create_directories(s.assetRoot);
    return s;
}

}  // namespace engine::testing
