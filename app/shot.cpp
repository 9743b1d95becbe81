/*
 * Checks the options, steps a world through fixed-length frames and draws only the state reached
 * at the end. Option values are tested before the world is built and give exit code 2 when bad;
 * failures after that give 1. Input is applied before each tick, and one `error` string carries
 * the reason from the renderer, the pixel read and the PNG writer to the message.
 */
#include "shot.hpp"

#include <charconv>
#include <cmath>
#include <iostream>

#include "engine/input/input_script.hpp"
#include "engine/render/gl/scene_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/ui/ui_screen.hpp"
#include "frame_stats_text.hpp"
#include "world_setup.hpp"

namespace rivlo::app {

namespace {

// The whole text must be consumed, so "720p" and "720x2" fail, as does a leading plus or space.
// After a false return `out` may still hold a rejected number such as 9000.
bool ParseDimension(std::string_view text, int& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= 8192;
}

}  // namespace

bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string_view s = text;
    return ParseDimension(s.substr(0, x), width) && ParseDimension(s.substr(x + 1), height);
}

int RunShot(const ShotOptions& o) {
    int width = 0, height = 0;
    if (!ParseSize(o.size, width, height)) {
        std::cerr << "rivlo shot: --size must be WIDTHxHEIGHT, each from 1 to 8192 (got '" << o.size << "')\n";
        return 2;
    }
    // Negated comparisons, so that NaN, for which both tests are false, is refused too.
    if (!(o.at >= 0) || !(o.at <= 86400)) {
        std::cerr << "rivlo shot: --at must be a time in seconds, from 0 to 86400\n";
        return 2;
    }
    if (o.fps <= 0 || o.fps > 1000) {
        std::cerr << "rivlo shot: --fps must be from 1 to 1000\n";
        return 2;
    }
    engine::InputScript script;
    if (!LoadOptionalScript(o.input, script)) return 1;
    std::string error;

    engine::WorldSettings settings;
    settings.assetRoot = o.assets;
    settings.limits = o.limits;
    settings.workerThreads = o.threads;
    engine::World world(settings);
    world.log().EchoToStderr(!o.quiet, engine::LogLevel::Warning);
    PrepareWorld(world);
    if (o.quality >= 0) world.quality().Set(o.quality);

    // The renderer first: the UI lays out for its size from the first frame on.
    auto renderer = engine::SceneRenderer::CreateOffscreen(width, height, error);
    if (!renderer) {
        std::cerr << "rivlo shot: cannot draw offscreen: " << error << '\n';
        return 1;
    }
    world.system<engine::UiScreen>().size = {static_cast<float>(width), static_cast<float>(height)};

    // A quiet run does not echo the log, so the loader is asked to print the reason itself.
    if (!LoadStartScene(world, o.assets, o.scene, o.quiet)) return 1;

    engine::InputScriptPlayer player(script);
    const float dt = 1.0f / static_cast<float>(o.fps);
    // At 60 fps, 2.5 s gives 150 frames, with input applied at 0 to 149/60 s. At 0 s one frame
    // still runs, so the world has ticked once before it is drawn.
    const long frames = std::max(1L, std::lround(o.at * o.fps));
    for (long frame = 0; frame < frames; ++frame) {
        player.Apply(world, static_cast<double>(frame) / o.fps);
        world.Tick(dt);
    }

    engine::FrameImage image;
    if (!renderer->Render(world, error) || !renderer->ReadPixels(image, error)) {
        std::cerr << "rivlo shot: " << error << '\n';
        return 1;
    }
    if (!engine::WritePng(image, o.out, error)) {
        std::cerr << error << '\n';
        return 1;
    }
    // The time shown is that of the frames run, not the one asked for: --at 0 at 50 fps prints
    // 0.02 s.
    if (!o.quiet) {
        std::cout << "shot         " << o.out.string() << " (" << width << "x" << height << ")\n"
                  << "at           " << static_cast<double>(frames) / o.fps << " s, quality "
                  << world.quality().currentName() << '\n'
                  << "renderer     " << renderer->rendererName() << '\n'
                  << "drawn        " << DescribeFrame(renderer->lastFrame()) << '\n';
    }
    return 0;
}

}  // namespace rivlo::app
