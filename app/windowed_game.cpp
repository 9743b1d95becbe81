/*
 * Opens a window and its renderer, loads the scene and then runs the frame loop until the window
 * closes or the time is up. Each frame takes player input, then script input, then file edits,
 * ticks the world by a fixed step, draws, presents and sleeps. Time inside the game is counted in
 * frames, while the real clock only paces the loop and measures work. Window and renderer come
 * before the world, so kNoWindow is returned before any scene is loaded.
 */
#include "windowed_game.hpp"

#include <chrono>
#include <iostream>
#include <thread>

#include "engine/input/input_script.hpp"
#include "engine/settings/quality_levels.hpp"
#include "frame_stats_text.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/platform/game_window.hpp"
#include "engine/platform/ride_recorder.hpp"
#include "engine/render/gl/scene_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "scene_watch.hpp"
#include "world_setup.hpp"

namespace rivlo::app {

int RunWindowed(const WindowedOptions& o) {
    std::string error;
    engine::WindowOptions windowOptions;
    windowOptions.width = o.width;
    windowOptions.height = o.height;
    auto window = engine::GameWindow::Open(windowOptions, error);
    if (!window) {
        std::cerr << "rivlo: " << error << '\n';
        return kNoWindow;
    }
    // Needs the window's context to be current. Being declared after the window, the renderer is
    // also destroyed before it.
    auto renderer = engine::SceneRenderer::CreateForCurrentContext(window->drawableWidth(), window->drawableHeight(), error);
    if (!renderer) {
        std::cerr << "rivlo: cannot draw in the window: " << error << '\n';
        return kNoWindow;
    }

    engine::WorldSettings settings;
    settings.assetRoot = o.assets;
    settings.limits = o.limits;
    engine::World world(settings);
    world.log().EchoToStderr(true, engine::LogLevel::Warning);
    PrepareWorld(world);
    if (o.quality >= 0) world.quality().Set(o.quality);
    engine::InputScript script;
    if (!LoadOptionalScript(o.input, script)) return 1;
    engine::InputScriptPlayer player(script);
    FrameTimeLine frameTimes(o.fps);
    // Sound through the device; a machine without one plays on silently.
    if (std::string soundError; !world.system<engine::AudioSystem>().UseSdlOutput(&soundError))
        std::cerr << "rivlo: no sound: " << soundError << '\n';
    if (!LoadStartScene(world, o.assets, o.scene, false)) return 1;

    // Built after the scene has loaded, because the name depends on which scene is active. The
    // null pointer below is what turns recording off.
    engine::RideRecorder recorder(o.fps, ReplayNameOfScene(world, o.assets, o.scene));
    engine::RideRecorder* recording = o.record.empty() ? nullptr : &recorder;
    // A fixed frame time, as a headless ride has, so a recording replays frame for frame.
    const float dt = 1.0f / static_cast<float>(o.fps);
    const auto frameLength = std::chrono::duration<double>(1.0 / o.fps);
    // Taken after loading, so load time does not count as lag to catch up.
    const auto start = std::chrono::steady_clock::now();
    // 2.5 s at 60 fps gives 150 frames and a fraction of a frame is dropped; -1 means no limit.
    const long lastFrame = o.seconds > 0 ? static_cast<long>(o.seconds * o.fps) : -1;
    long frame = 0;
    ActiveSceneWatch sceneWatch;
    for (; lastFrame < 0 || frame < lastFrame; ++frame) {
        // Derived from the frame number, not summed, so rounding does not build up and a replay at
        // the same rate sees the same times.
        const double t = static_cast<double>(frame) / o.fps;
        const auto workStart = std::chrono::steady_clock::now();
        if (!window->PumpEvents(world, t, recording)) break;
        player.Apply(world, t);
        if (o.watch) sceneWatch.Update(world);
        world.Tick(dt);
        if (window->drawableWidth() != renderer->targetWidth() || window->drawableHeight() != renderer->targetHeight())
            renderer->SetTargetSize(window->drawableWidth(), window->drawableHeight());
        if (!renderer->Render(world, error)) {
            std::cerr << "rivlo: " << error << '\n';
            return 1;
        }
        window->Present();
        // Measures up to the end of Present() and leaves out the sleep below.
        if (o.frameStats)
            if (const std::string line = frameTimes.Add(std::chrono::steady_clock::now() - workStart, renderer->lastFrame());
                !line.empty())
                std::cout << line << std::endl;
        // Deadlines count from `start`, so delays do not add up. At 60 fps, if frame 0 takes 40
        // ms, frame 1's deadline of 33 ms has passed and it does not wait; frame 2 aims for 50 ms
        // again.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameLength * (frame + 1)));
    }
    if (recording) {
        // Leaving through PumpEvents() skips that frame's tick and count: closing at frame 300
        // with 60 fps stores 5 s, for ticks 0 to 299.
        recorder.SetLength(static_cast<double>(frame) / o.fps);
        if (!recorder.Save(o.record, error)) {
            std::cerr << error << '\n';
            return 1;
        }
        std::cout << "recorded     " << o.record.string() << " (" << recorder.eventCount() << " events; replay with rivlo ride --input "
                  << o.record.string() << ")\n";
    }
    return 0;
}

}  // namespace rivlo::app
