// Writes the demo's generated height-stamp images as 16-bit greyscale PNGs:
//   generate_stamps [output-directory]          (default: assets/stamps)
//   generate_stamps --check [directory]         exit 1 unless the files there hold exactly the
//                                               samples this program makes
// Each file is written beside its final name and renamed into place, so an interrupted run
// never leaves a half-written image. The output is the same on every run and machine.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "png_gray16.hpp"
#include "stamp_shapes.hpp"

namespace {

namespace fs = std::filesystem;

int Usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nusage: %s [--check] [directory]\n", program, problem.c_str(), program);
    return 2;
}

std::string Write(const fs::path& dir, const stamps::StampImage& img) {
    const fs::path target = dir / (img.name + ".png");
    const fs::path partial = dir / (img.name + ".png.partial");
    if (std::string error = stamps::WriteGray16(partial, img.size, img.size, img.codes); !error.empty()) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return error;
    }
    std::error_code ec;
    fs::rename(partial, target, ec);
    if (ec) return target.string() + ": cannot move the new file into place (" + ec.message() + ")";
    return {};
}

// The samples decoded (not the compressed bytes, which another zlib may pack differently).
std::string Check(const fs::path& dir, const stamps::StampImage& img) {
    const fs::path path = dir / (img.name + ".png");
    const stamps::Gray16 stored = stamps::ReadGray16(path);
    if (!stored.error.empty()) return stored.error + " (run generate_stamps to make it)";
    if (stored.width != img.size || stored.height != img.size)
        return path.string() + ": " + std::to_string(stored.width) + " x " + std::to_string(stored.height) + ", the generator makes " +
               std::to_string(img.size) + " x " + std::to_string(img.size) + " (run generate_stamps)";
    for (std::size_t i = 0; i < img.codes.size(); ++i)
        if (stored.samples[i] != img.codes[i])
            return path.string() + ": sample " + std::to_string(i) + " differs from the generator's (run generate_stamps)";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "generate_stamps";
    fs::path dir = "assets/stamps";
    bool check = false, haveDir = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::printf("usage: %s [--check] [directory]   (default: assets/stamps)\n", program);
            return 0;
        }
        if (arg == "--check") check = true;
        else if (arg.empty() || arg[0] == '-') return Usage(program, "unknown option '" + arg + "'");
        else if (haveDir) return Usage(program, "more than one directory given");
        else {
            dir = arg;
            haveDir = true;
        }
    }
    int failures = 0;
    if (!check) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "%s: %s: cannot create the directory (%s)\n", program, dir.string().c_str(), ec.message().c_str());
            return 1;
        }
    }
    for (const stamps::StampImage& img : stamps::AllStamps()) {
        const std::string problem = check ? Check(dir, img) : Write(dir, img);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", program, problem.c_str());
            ++failures;
            if (!check) return 1;
        } else if (!check) {
            std::printf("%s  %d x %d, 16-bit\n", (dir / (img.name + ".png")).string().c_str(), img.size, img.size);
        }
    }
    if (check && failures == 0) std::printf("%s: every stamp image in %s is up to date\n", program, dir.string().c_str());
    return failures == 0 ? 0 : 1;
}
