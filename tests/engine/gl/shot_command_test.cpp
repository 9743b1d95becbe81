// `rivlo shot` as a tool meets it: a PNG of the asked size, clear errors and no file on bad
// input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <sys/wait.h>
#include <string>
#include <algorithm>

#include "engine/render/gl/scene_renderer.hpp"

namespace {

namespace fs = std::filesystem;

// The rivlo program of the same build: <build>/app/rivlo beside <build>/tests/<this test>.
fs::path RivloProgram() {
    // The error code overload keeps a failed lookup from throwing. An empty path stands for every
    // failure here, and SetUp turns it into a skip.
    std::error_code ec;
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path rivlo = self.parent_path().parent_path() / "app" / "rivlo";
    return fs::exists(rivlo) ? rivlo : fs::path();
}

// Width and height from a PNG's header chunk; false when the file is not a PNG.
bool PngSize(const fs::path& file, unsigned& width, unsigned& height) {
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just past the height: an 8-byte signature, a 4-byte chunk length, the chunk
    // type at 12, the width at 16 and the height at 20. A shorter file fails the read and leaves
    // both outputs untouched.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(signature, signature + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR") return false;
    // PNG stores numbers with the high byte first: 00 00 01 40 gives 256 + 64 = 320. Each shifted
    // byte is widened to unsigned first, so a high bit moved up by 24 cannot land in an int's
    // sign.
    const auto be = [&](int at) { return (unsigned{h[at]} << 24) | (unsigned{h[at + 1]} << 16) | (unsigned{h[at + 2]} << 8) | h[at + 3]; };
    width = be(16);
    height = be(20);
    return true;
}

// Runs the program through the shell with its output discarded and returns its exit code, or -1
// when it did not exit normally. The arguments are not quoted, so spaces in a path would split it.
int RunRivlo(const std::string& arguments) {
    const std::string command = RivloProgram().string() + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ShotCommand : ::testing::Test {
    fs::path out;
    void SetUp() override {
        if (RivloProgram().empty()) GTEST_SKIP() << "the rivlo program is not built beside the tests";
        std::string why;
        // A throwaway 4 by 4 renderer finds out whether drawing works here at all, before a
        // failing command could be blamed on the program.
        if (!engine::SceneRenderer::CreateOffscreen(4, 4, why)) GTEST_SKIP() << "no offscreen OpenGL ES here: " << why;
        // The process id keeps test processes running side by side from sharing a file.
        out = fs::path(::testing::TempDir()) / ("rivlo-shot-" + std::to_string(::getpid()) + ".png");
        // A leftover picture would make the later existence checks meaningless.
        fs::remove(out);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when the path may not have been set yet.
        if (!out.empty()) fs::remove(out);
    }
    std::string Scene() const { return std::string(RIVLO_SOURCE_DIR) + "/tests/engine/gl/data/box_scene.json"; }
};

TEST_F(ShotCommand, WritesAPngOfTheAskedSize) {
    const std::string script = std::string(RIVLO_SOURCE_DIR) + "/assets/inputs/demo.txt";
    ASSERT_EQ(RunRivlo("shot --quiet --scene " + Scene() + " --input " + script + " --at 0.5 --size 320x180 --out " + out.string()), 0);
    unsigned w = 0, h = 0;
    ASSERT_TRUE(PngSize(out, w, h)) << out;
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 180u);
    // No temporary file may stay behind beside the finished picture.
    EXPECT_FALSE(fs::exists(out.string() + ".partial"));
}

TEST_F(ShotCommand, ReportsTheTrianglesOfTheFrame) {
    const fs::path report = out.string() + ".txt";
    // The command is built by hand because RunRivlo throws the output away, and here the printed
    // report is what gets checked.
    const std::string command = RivloProgram().string() + " shot --scene " + Scene() + " --at 0.5 --size 160x90 --out " +
                                out.string() + " >" + report.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(report);
    std::string line, drawn;
    while (std::getline(in, line))
        if (line.rfind("drawn", 0) == 0) drawn = line;
    fs::remove(report);
    // The box scene draws its ground and boxes: some triangles, none of them terrain or trees.
    EXPECT_NE(drawn.find(" triangles (terrain 0, trees 0, impostors 0, grass 0; shadows "), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("draw calls"), std::string::npos) << drawn;
    // Looks for a nonzero digit ahead of the word: in "drawn 36 triangles" the 3 is at 6 and "
    // triangles" at 8. If no such line was printed, both searches return npos and the comparison
    // fails.
    const std::size_t first = drawn.find_first_of("123456789");
    EXPECT_LT(first, drawn.find(" triangles")) << "a count above zero: " << drawn;
}

TEST_F(ShotCommand, BadInputIsRefusedWithoutWritingAFile) {
    const std::string scene = Scene();
    // Each case spoils one thing: a zero width, an unreadable size, a negative time, a bad scene
    // file, a missing output folder and an absent --at.
    const std::string cases[] = {
        "shot --scene " + scene + " --at 1 --size 0x100 --out " + out.string(),
        "shot --scene " + scene + " --at 1 --size big --out " + out.string(),
        "shot --scene " + scene + " --at -1 --out " + out.string(),
        "shot --scene " + std::string(RIVLO_SOURCE_DIR) + "/tests/app/bad_scene.json --at 1 --out " + out.string(),
        "shot --scene " + scene + " --at 1 --out /nonexistent-folder/shot.png",
        "shot --scene " + scene + " --out " + out.string(),
    };
    for (const std::string& c : cases) {
        EXPECT_NE(RunRivlo(c), 0) << c;
        EXPECT_FALSE(fs::exists(out)) << c;
    }
}

}  // namespace
