#include "headless_ride.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "bike/rivlo_bike_controller.hpp"
#include "engine/ads/ad_service.hpp"
#include "engine/input/input_script.hpp"
#include "engine/scene/field_trace.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"
#include "game/ride_stats.hpp"
#include "world_setup.hpp"

namespace rivlo::app {

namespace {

// Written beside the destination and renamed over it at the end, so a failed ride never
// leaves a half-written trace.
class TraceFile {
public:
    bool Open(const std::filesystem::path& path) {
        path_ = path;
        temp_ = path;
        temp_ += ".partial";
        out_.open(temp_, std::ios::binary | std::ios::trunc);
        return static_cast<bool>(out_);
    }
    std::ostream& stream() { return out_; }
    bool Commit() {
        out_.close();
        if (!out_) return false;
        std::error_code ec;
        std::filesystem::rename(temp_, path_, ec);
        return !ec;
    }
    ~TraceFile() {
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

void PrintSummary(engine::World& world) {
    const rivlo::RideSummary& s = world.system<rivlo::RideStats>().summary();
    const auto* ads = world.findSystem<engine::AdService>();
    std::cout << "distance     " << std::lround(s.distance) << " m\n"
              << "top speed    " << std::lround(s.topSpeed * 3.6f) << " km/h (" << std::lround(s.topSpeed) << " m/s)\n"
              << "top gear     " << s.topGear << '\n'
              << "airtime      " << std::lround(s.airtime * 10) / 10.0 << " s in " << s.flights << " jumps (longest "
              << std::lround(s.longestFlight * 10) / 10.0 << " s)\n"
              << "crashes      " << s.crashes << '\n'
              << "resets       " << s.resets << '\n'
              << "bike changes " << s.bikeChanges << " (" << s.bikesRidden << " bikes ridden)\n"
              << "adverts      " << (ads ? ads->showRequests().size() : 0) << " requested\n";
}

}  // namespace

int RunHeadlessRide(const RideOptions& o) {
    if (o.fps <= 0 || o.fps > 1000) {
        std::cerr << "rivlo ride: --fps must be from 1 to 1000\n";
        return 2;
    }
    if (!(o.seconds > 0)) {
        std::cerr << "rivlo ride: --seconds must be positive\n";
        return 2;
    }
    engine::InputScript script;
    if (!LoadOptionalScript(o.input, script)) return 1;
    std::string error;
    engine::FieldTrace trace;
    if (!trace.AddColumns(o.fields, error)) {
        std::cerr << "rivlo ride: " << error << '\n';
        return 2;
    }

    engine::WorldSettings settings;
    settings.assetRoot = o.assets;
    settings.limits = o.limits;
    settings.workerThreads = o.threads;
    engine::World world(settings);
    world.log().EchoToStderr(!o.quiet, engine::LogLevel::Warning);
    PrepareWorld(world);
    world.system<rivlo::RideStats>();  // measures from the first frame on
    if (!LoadStartScene(world, o.assets, o.scene, o.quiet)) return 1;

    TraceFile traceFile;
    const bool tracing = !o.trace.empty();
    if (tracing && o.fields.empty() && !trace.AddColumns(BikeColumns(world), error)) {
        std::cerr << "rivlo ride: " << error << '\n';
        return 2;
    }
    if (tracing && !traceFile.Open(o.trace)) {
        std::cerr << o.trace.string() << ": cannot write the trace\n";
        return 1;
    }

    engine::InputScriptPlayer player(script);
    const float dt = 1.0f / static_cast<float>(o.fps);
    const long frames = std::lround(o.seconds * o.fps);
    for (long frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / o.fps;
        player.Apply(world, t);
        world.Tick(dt);
        if (!tracing) continue;
        if (frame == 0) {
            if (!trace.Begin(world, error)) {
                std::cerr << "rivlo ride: " << error << '\n';
                return 1;
            }
            trace.WriteHeader(traceFile.stream());
        }
        trace.WriteRow(world, traceFile.stream(), frame, static_cast<double>(frame + 1) / o.fps);
    }
    if (tracing && !traceFile.Commit()) {
        std::cerr << o.trace.string() << ": cannot write the trace\n";
        return 1;
    }

    if (!o.quiet) {
        std::cout << "scene        " << world.scenes().activeSceneName() << '\n'
                  << "frames       " << frames << " at " << o.fps << " fps (" << o.seconds << " s)\n"
                  << "objects      " << world.objectCount() << '\n'
                  << "warnings     " << world.log().Count(engine::LogLevel::Warning) << '\n'
                  << "errors       " << world.log().Count(engine::LogLevel::Error) << '\n';
        if (tracing) std::cout << "trace        " << o.trace.string() << '\n';
        if (world.system<rivlo::RideStats>().summary().bikesRidden > 0) PrintSummary(world);
    }
    return 0;
}

}  // namespace rivlo::app
