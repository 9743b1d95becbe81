#pragma once
// The command line the asset generators share: `program [--check] [directory]`.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace media {

struct GeneratorOptions {
    std::filesystem::path dir;
    bool check = false;
};

// The options, or the exit code to stop with (0 after --help, 2 after a usage error, which is
// printed).
inline std::optional<GeneratorOptions> ParseGeneratorOptions(int argc, char** argv, const char* defaultDir, int& exitCode) {
    const char* program = argc > 0 ? argv[0] : "generator";
    GeneratorOptions options{defaultDir, false};
    bool haveDir = false;
    const auto usage = [&](const std::string& problem) {
        std::fprintf(stderr, "%s: %s\nusage: %s [--check] [directory]\n", program, problem.c_str(), program);
        exitCode = 2;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::printf("usage: %s [--check] [directory]   (default: %s)\n", program, defaultDir);
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--check") {
            options.check = true;
        } else if (arg.empty() || arg[0] == '-') {
            return usage("unknown option '" + arg + "'");
        } else if (haveDir) {
            return usage("more than one directory given");
        } else {
            options.dir = arg;
            haveDir = true;
        }
    }
    return options;
}

// The exit code of --check: `problemOf(dir, file)` says what is wrong with one stored file
// (empty when it is what the recipe makes); every problem is printed.
template <typename Files, typename ProblemOf>
int CheckAll(const char* program, const std::filesystem::path& dir, const Files& files, ProblemOf problemOf) {
    int failures = 0;
    for (const auto& file : files)
        if (const std::string problem = problemOf(dir, file); !problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
            ++failures;
        }
    if (failures == 0) std::printf("%s: every file in %s is up to date\n", program, dir.string().c_str());
    return failures == 0 ? 0 : 1;
}

}  // namespace media
