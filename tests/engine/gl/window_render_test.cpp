// The windowed path under a virtual X server (Xvfb): a window with an OpenGL ES context, the
// renderer drawing into it, the UI told the drawable size; and `rivlo --record` writing a
// recording that the input-script reader accepts.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/camera/camera.hpp"
#include "engine/input/input_script.hpp"
#include "engine/platform/game_window.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/render/gl/scene_renderer.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A private X server for the test program; none when Xvfb is not installed.
class VirtualDisplay {
public:
    // Forks and executes the server, then waits for it to listen. When the binary is absent, pid_
    // keeps its initial -1, ok() stays false and the tests skip instead of failing.
    VirtualDisplay() {
        const char* xvfb = "/usr/bin/Xvfb";
        if (!fs::exists(xvfb)) return;
        // The display number comes from the process id, so test programs running side by side
        // usually get different servers. Process 1234 gives 200 + 234, so the name is ":434" and
        // the socket file is X434.
        name_ = ":" + std::to_string(200 + getpid() % 500);
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes when the test program does, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execl(xvfb, "Xvfb", name_.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers and static destructors it inherited from the test program.
            _exit(127);
        }
        // Wait for its socket.
        const fs::path socket = "/tmp/.X11-unix/X" + name_.substr(1);
        // At most 100 waits of 50 ms, about five seconds.
        for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!fs::exists(socket)) Stop();
    }
    ~VirtualDisplay() { Stop(); }
    bool ok() const { return pid_ > 0; }
    const std::string& name() const { return name_; }

private:
    // Ends the server and reaps it, so no zombie process is left. The guard matters because kill
    // with -1 would signal every process the user may signal. Resetting pid_ makes a second call,
    // from the destructor after a failed start, do nothing.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::string name_;
    pid_t pid_ = -1;
};

// The server starts on the first call, is shared by the tests of this program and stops when
// statics are destroyed.
VirtualDisplay& Display() {
    static VirtualDisplay display;
    return display;
}

struct Windowed : ::testing::Test {
    // A skip raised here also keeps the test body from running, so the bodies can rely on a
    // display that accepts connections.
    void SetUp() override {
        if (!Display().ok()) GTEST_SKIP() << "no Xvfb to open a window on";
        setenv("DISPLAY", Display().name().c_str(), 1);
        // Without this, a window library that looks for Wayland could open the window on the
        // desktop session instead of the virtual server.
        unsetenv("WAYLAND_DISPLAY");
        // The socket shows up a moment before the server takes connections.
        bool available = false;
        // Up to 40 tries, 50 ms apart, about two seconds. The assignment inside the condition
        // keeps the last answer for the check below.
        for (int i = 0; i < 40 && !(available = GameWindow::DisplayAvailable()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!available) GTEST_SKIP() << "this build has no window back end, or Xvfb did not start";
    }
};

TEST_F(Windowed, TheRendererDrawsIntoTheWindow) {
    std::string error;
    WindowOptions options;
    options.width = 160;
    options.height = 120;
    options.vsync = false;
    auto window = GameWindow::Open(options, error);
    ASSERT_TRUE(window) << error;
    // The renderer attaches to whatever context is current, so the window has to be opened first.
    auto renderer = SceneRenderer::CreateForCurrentContext(window->drawableWidth(), window->drawableHeight(), error);
    ASSERT_TRUE(renderer) << error;

    WorldSettings settings;
    settings.settingsFile = ::testing::TempDir() + "/rivlo-window-settings.json";
    World world(settings);
    SceneObject& cam = world.CreateObject("Camera");
    // The camera is moved off along z, so the box at its default position should cover the centre
    // pixel read below.
    cam.transform().SetPosition({0, 0, -5});
    cam.AddComponent<Camera>();
    SceneObject& box = world.CreateObject("Box");
    box.AddComponent<MeshFilter>().SetMesh(MakeCubeMesh(2));
    auto material = std::make_shared<RenderMaterial>("Standard");
    material->color = Color{0.9f, 0.1f, 0.1f};
    box.AddComponent<MeshRenderer>().SetMaterial(material);

    // Pumping events hands the drawable size to the UI, so it comes before the tick and before the
    // size is compared.
    EXPECT_TRUE(window->PumpEvents(world, 0));
    EXPECT_EQ(world.system<UiScreen>().size.x, static_cast<float>(window->drawableWidth()));
    world.Tick(0.02f);
    ASSERT_TRUE(renderer->Render(world, error)) << error;
    FrameImage image;
    // Pixels are read before Present, because the content of the back buffer is undefined after a
    // swap.
    ASSERT_TRUE(renderer->ReadPixels(image, error)) << error;
    window->Present();
    const Color32 c = image.At(image.width / 2, image.height / 2);
    // Loose bounds: shading changes the exact value, but a material of 0.9 red and 0.1 green must
    // still come out clearly red.
    EXPECT_GT(c.r, 120);
    EXPECT_LT(c.g, 60);
}

TEST_F(Windowed, PlayingWithRecordWritesAReadableScript) {
    std::error_code ec;
    // Goes two directories up from the test binary, so build/tests/x leads to build/app/rivlo.
    const fs::path rivlo = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "app" / "rivlo";
    if (ec || !fs::exists(rivlo)) GTEST_SKIP() << "the rivlo program is not built beside the tests";
    const fs::path record = fs::path(::testing::TempDir()) / ("rivlo-record-" + std::to_string(getpid()) + ".txt");
    const std::string command = "DISPLAY=" + Display().name() + " " + rivlo.string() + " --assets " + RIVLO_SOURCE_DIR +
                                "/assets --play-seconds 0.5 --record " + record.string() + " >/dev/null 2>&1";
    // A result of 0 means that the shell ran the program and the program itself exited with 0.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.Load(record, error)) << error;
    fs::remove(record);
}

}  // namespace
}  // namespace engine
