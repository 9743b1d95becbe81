#pragma once
// The rivlo program built beside the test programs, for tests that run it as a tool does. Under
// a cross build the emulator that runs the tests has to run it too, so commands start with it.
#include <filesystem>
#include <string>

#ifndef RIVLO_TEST_EMULATOR
#define RIVLO_TEST_EMULATOR ""
#endif

namespace rivlo_test_support {

// build/<preset>/app/rivlo, found from the running test program (build/<preset>/tests/...).
inline std::filesystem::path RivloProgram() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "app" / "rivlo";
}

// The start of a shell command that runs it: "[emulator ]path".
inline std::string RivloCommand() {
    const std::string emulator = RIVLO_TEST_EMULATOR;
    return (emulator.empty() ? "" : emulator + " ") + RivloProgram().string();
}

}  // namespace rivlo_test_support
