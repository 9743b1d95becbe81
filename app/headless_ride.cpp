/*
 * Rides a scene without a window: it plans the ride from the options and an input script, loads
 * the scene into a world and ticks it a fixed number of frames at a fixed step. The player feeds
 * input before each tick, and the optional trace gets a row after it, while the audio capture
 * records alongside. The outputs are finished after the loop, then the summary is printed. Exit
 * code 2 means unusable options or columns, 1 a failure to load or write, and kRideLoggedErrors a
 * completed ride that logged errors.
 */
#include "headless_ride.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "audio_capture.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/field_trace.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "game/ride_stats.hpp"
#include "ride_plan.hpp"
#include "world_setup.hpp"

namespace rivlo::app {

namespace {

// Written beside the destination and renamed over it at the end, so a failed ride never
// leaves a half-written trace.
class TraceFile {
public:
    // Writes go to "ride.csv.partial" for a destination "ride.csv"; the destination itself is not
    // touched before Commit.
    bool Open(const std::filesystem::path& path) {
        path_ = path;
        temp_ = path;
        temp_ += ".partial";
        out_.open(temp_, std::ios::binary | std::ios::trunc);
        return static_cast<bool>(out_);
    }
    std::ostream& stream() { return out_; }
    bool Commit() {
        // Closing flushes the last rows, so the state has to be checked after it, and a trace that
        // was cut short is not renamed into place.
        out_.close();
        if (!out_) return false;
        std::error_code ec;
        std::filesystem::rename(temp_, path_, ec);
        return !ec;
    }
    ~TraceFile() {
        // Still open means Commit was never reached, as when the ride returns early, so the
        // partial file is deleted. After Commit the stream is closed and this does nothing.
        if (out_.is_open()) {
            out_.close();
            std::error_code ec;
            std::filesystem::remove(temp_, ec);
        }
    }

private:
    std::filesystem::path path_, temp_;
    std::ofstream out_;
};

// Without chosen columns a trace follows every bike of the scene: where it is, how fast, in
// which gear and whether it touches the ground.
std::string BikeColumns(engine::World& world) {
    // Builds the same comma-separated form that --fields takes: a bike at "Bike" gives
    // "Bike:Transform.position,Bike:RivloBikeController.speed" and so on, four columns for each
    // bike. A scene without bikes gives an empty string.
    std::vector<rivlo::RivloBikeController*> bikes;
    world.FindObjectsOfType(bikes, true);
    std::string columns;
    for (rivlo::RivloBikeController* bike : bikes) {
        const std::string p = bike->sceneObject().path();
        for (const char* field : {":Transform.position", ":RivloBikeController.speed", ":RivloBikeController.currentGear",
                                  ":RivloBikeController.bikeIsGrounded"})
            columns += (columns.empty() ? "" : ",") + p + field;
    }
    return columns;
}

// "1 jump", "2 jumps".
std::string Count(long long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

void PrintSummary(engine::World& world) {
    // Speeds are in metres per second, and 3.6 turns them into km/h: 20 m/s prints as 72 km/h.
    // Times are rounded to one decimal by way of tenths: 2.34 s becomes 23 tenths, printed as 2.3.
    const rivlo::RideSummary& s = world.system<rivlo::RideStats>().summary();
    // Uses findSystem, whose result may be null, so a world without an advert service prints 0.
    const auto* ads = world.findSystem<engine::AdService>();
    std::cout << "distance     " << std::lround(s.distance) << " m\n"
              << "top speed    " << std::lround(s.topSpeed * 3.6f) << " km/h (" << std::lround(s.topSpeed) << " m/s)\n"
              << "top gear     " << s.topGear << '\n'
              << "airtime      " << std::lround(s.airtime * 10) / 10.0 << " s in " << Count(s.flights, "jump", "jumps")
              << " (longest " << std::lround(s.longestFlight * 10) / 10.0 << " s)\n"
              << "crashes      " << s.crashes << '\n'
              << "resets       " << s.resets << '\n'
              << "bike changes " << s.bikeChanges << " (" << Count(s.bikesRidden, "bike", "bikes") << " ridden)\n"
              << "adverts      " << (ads ? ads->showRequests().size() : 0) << " requested\n";
}

}  // namespace

int RunHeadlessRide(const RideOptions& o) {
    if (!o.fields.empty() && o.trace.empty()) {
        std::cerr << "rivlo ride: --fields chooses the columns of a trace; name the file with --trace\n";
        return 2;
    }
    engine::InputScript script;
    if (!LoadOptionalScript(o.input, script)) return 1;
    std::string error;
    RidePlan plan;
    if (!PlanRide(o, script, plan, error)) {
        std::cerr << "rivlo ride: " << error << '\n';
        return 2;
    }
    engine::FieldTrace trace;
    // Chosen columns are read before the world is built, so a bad list fails without loading a
    // scene.
    if (!trace.AddColumns(o.fields, error)) {
        std::cerr << "rivlo ride: " << error << '\n';
        return 2;
    }

    engine::WorldSettings settings;
    settings.assetRoot = o.assets;
    settings.workerThreads = o.threads;
    engine::World world(settings);
    world.log().EchoToStderr(!o.quiet, engine::LogLevel::Warning);
    PrepareWorld(world);
    world.system<rivlo::RideStats>();  // measures from the first frame on
    if (!(plan.sceneIsFile ? LoadStartScene(world, o.assets, plan.scene, o.quiet)
                           : LoadNamedStartScene(world, o.assets, plan.scene, o.quiet)))
        return 1;

    TraceFile traceFile;
    const bool tracing = !o.trace.empty();
    // The default columns name the scene's bikes, so they can be worked out only once the scene is
    // loaded.
    if (tracing && o.fields.empty() && !trace.AddColumns(BikeColumns(world), error)) {
        std::cerr << "rivlo ride: " << error << '\n';
        return 2;
    }
    if (tracing && !traceFile.Open(o.trace)) {
        std::cerr << o.trace.string() << ": cannot write the trace\n";
        return 1;
    }

    // Declared after the world, so on every return the recorder is destroyed before the audio
    // system it was given.
    RideAudioCapture audio;
    if (!audio.Start(world, o.audio, plan.seconds)) return 1;

    engine::InputScriptPlayer player(script);
    const float dt = 1.0f / static_cast<float>(plan.fps);
    const long frames = plan.frames;
    for (long frame = 0; frame < frames; ++frame) {
        // Time comes from the frame number instead of adding up dt, so rounding errors don't build
        // up over a long ride: frame 90 at 60 fps is at exactly 1.5 s.
        const double t = static_cast<double>(frame) / plan.fps;
        // Input has to be applied before the tick for this frame to react to it.
        player.Apply(world, t);
        world.Tick(dt);
        if (!tracing) continue;
        if (frame == 0) {
            // Begin waits until the first tick is done, so it sees the world as that frame left
            // it. If it fails, TraceFile's destructor removes the partial file.
            if (!trace.Begin(world, error)) {
                std::cerr << "rivlo ride: " << error << '\n';
                return 1;
            }
            trace.WriteHeader(traceFile.stream());
        }
        // The row shows the state after the tick, so it carries the time at the end of the frame:
        // frame 0 at 50 fps is stamped 0.02 s, though its input was taken at 0.
        trace.WriteRow(world, traceFile.stream(), frame, static_cast<double>(frame + 1) / plan.fps);
    }
    // The trace is committed before the audio is written, so it is kept even if the WAV fails.
    if (tracing && !traceFile.Commit()) {
        std::cerr << o.trace.string() << ": cannot write the trace\n";
        return 1;
    }
    if (!audio.Finish()) return 1;

    if (!o.quiet) {
        std::cout << "scene        " << world.scenes().activeSceneName() << '\n'
                  << "frames       " << frames << " at " << plan.fps << " fps (" << plan.seconds << " s)\n"
                  << "objects      " << world.objectCount() << '\n'
                  << "warnings     " << world.log().Count(engine::LogLevel::Warning) << '\n'
                  << "errors       " << world.log().Count(engine::LogLevel::Error) << '\n';
        if (tracing) std::cout << "trace        " << o.trace.string() << '\n';
        if (!o.audio.empty()) std::cout << "audio        " << o.audio.string() << '\n';
        // Skipped when no bike was ridden, as the riding figures would mean nothing.
        if (world.system<rivlo::RideStats>().summary().bikesRidden > 0) PrintSummary(world);
    }
    // Scripts that ride many scenes must be able to tell which ones went wrong.
    if (const std::size_t errors = world.log().Count(engine::LogLevel::Error); errors > 0 && !o.allowErrors) {
        std::cerr << "rivlo ride: the ride logged " << errors << (errors == 1 ? " error" : " errors")
                  << " (--allow-errors exits 0 all the same)\n";
        // Returned only after the trace and audio are in place, so a ride that logged errors still
        // leaves its files to look into.
        return kRideLoggedErrors;
    }
    return 0;
}

}  // namespace rivlo::app
