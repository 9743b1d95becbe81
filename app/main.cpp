// rivlo: the game's command line. With no arguments it plays the bundled demo; subcommands
// serve tools and tests.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "compose_command.hpp"
#include "copy_command.hpp"
#include "headless_ride.hpp"
#include "engine/platform/game_window.hpp"
#include "list_types.hpp"
#include "option_checks.hpp"
#include "shot.hpp"
#include "validate_files.hpp"
#include "windowed_game.hpp"

namespace {

// Gives the starting value for --assets. The candidates are tried in order and the last one is
// returned without looking whether it exists.
std::filesystem::path DefaultAssets() {
    // Installed (PREFIX/bin/rivlo beside PREFIX/share/rivlo/assets), else the checkout this
    // build came from, else the current directory's assets/.
    std::error_code ec;
    // The /proc link exists on Linux; where it cannot be read, `ec` is set and the installed
    // location is skipped instead of throwing.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two steps up from the program and down again: /usr/bin/rivlo gives
        // /usr/share/rivlo/assets.
        const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "rivlo" / "assets";
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    std::filesystem::path built = RIVLO_DEFAULT_ASSETS;
    if (std::filesystem::exists(built)) return built;
    return "assets";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"rivlo: a motorbike riding game"};
    // At most one subcommand is accepted, and none is valid too: that case runs on to the demo at
    // the end of main.
    app.require_subcommand(0, 1);
    // The help shows every option's default; subcommands inherit this.
    app.option_defaults()->always_capture_default();
    std::filesystem::path assets = DefaultAssets();
    app.add_option("--assets", assets, "folder of scenes, templates and media")->check(CLI::ExistingDirectory);
    std::vector<std::string> limitArgs;
    // Each --limit takes a single value, so a subcommand or another word after it is not swallowed
    // as a second limit. Several limits are given by repeating the option.
    app.add_option("--limit", limitArgs, "what files may ask for, NAME=VALUE (see docs/scene-format.md)")
        ->allow_extra_args(false);
    app.fallthrough();  // --assets and --limit may follow the subcommand too

    rivlo::app::WindowedOptions windowed;
    app.add_option("--record", windowed.record, "windowed play: write the player's input as an input script");
    app.add_option("--play-seconds", windowed.seconds, "windowed play: close after this long (0: when closed)")
        ->check(CLI::NonNegativeNumber);
    bool headless = false;
    app.add_flag("--watch", windowed.watch, "windowed play: apply edits of the active scene's file as they are saved");
    app.add_flag("--headless", headless, "play the demo without a window even when a display is present");
    std::filesystem::path playScene;
    app.add_option("--play-scene", playScene, "windowed play: start in this scene file instead of the menu")
        ->check(CLI::ExistingFile);
    app.add_option("--play-input", windowed.input, "windowed play: play this input script as the player")
        ->check(CLI::ExistingFile);
    app.add_option("--play-quality", windowed.quality, rivlo::app::QualityOptionHelp())->check(rivlo::app::QualityLevelCheck());
    app.add_flag("--frame-stats", windowed.frameStats, "windowed play: print the frame time and triangles once a second");

    rivlo::app::RideOptions ride;
    CLI::App* rideCmd = app.add_subcommand("ride", "ride a scene headless with an input script and an optional trace");
    rideCmd->add_option("--scene", ride.scene, "scene file (default: the one a recorded --input names)")
        ->check(CLI::ExistingFile);
    rideCmd->add_option("--input", ride.input, "input script")->check(CLI::ExistingFile);
    rideCmd->add_option("--trace", ride.trace, "CSV trace to write");
    rideCmd->add_option("--audio", ride.audio, "WAV file to write the ride's whole mix to (48 kHz stereo float)");
    rideCmd->add_option("--fields", ride.fields, "trace columns: Object/Path:Component.field,... (needs --trace)");
    // Checked after parsing, against each other and the script's header.
    CLI::Option* rideSeconds =
        rideCmd->add_option("--seconds", ride.seconds, "length of the ride in seconds (a recording's own length)");
    CLI::Option* rideFps = rideCmd->add_option("--fps", ride.fps, "frames per second, 1 to 1000 (a recording's own rate)");
    rideCmd->add_option("--threads", ride.threads, "worker threads, 0 for every core")->check(CLI::NonNegativeNumber);
    rideCmd->add_flag("--quiet", ride.quiet, "print errors only");
    rideCmd->add_flag("--allow-errors", ride.allowErrors, "exit 0 even when the ride logged errors (else 3)");

    rivlo::app::ShotOptions shot;
    CLI::App* shotCmd = app.add_subcommand("shot", "ride a scene to a moment and write the frame as a PNG (offscreen)");
    shotCmd->add_option("--scene", shot.scene, "scene file")->required()->check(CLI::ExistingFile);
    shotCmd->add_option("--input", shot.input, "input script")->check(CLI::ExistingFile);
    shotCmd->add_option("--at", shot.at, "seconds into the ride")->required()->check(CLI::NonNegativeNumber);
    shotCmd->add_option("--out", shot.out, "PNG file to write")->required();
    shotCmd->add_option("--size", shot.size, "picture size, WIDTHxHEIGHT")->capture_default_str();
    shotCmd->add_option("--fps", shot.fps, "frames per second of the ride")->check(CLI::Range(1, 1000));
    shotCmd->add_option("--quality", shot.quality, rivlo::app::QualityOptionHelp())
        ->check(rivlo::app::QualityLevelCheck());
    shotCmd->add_option("--threads", shot.threads, "worker threads, 0 for every core")->check(CLI::NonNegativeNumber);
    shotCmd->add_flag("--quiet", shot.quiet, "print errors only");

    rivlo::app::ComposeOptions compose;
    CLI::App* composeCmd = app.add_subcommand("compose", "compose a scene's terrain headless and write its maps as images");
    composeCmd->add_option("--scene", compose.scene, "scene file")->required()->check(CLI::ExistingFile);
    composeCmd->add_option("--out", compose.out, "folder to write the maps and summary.json into")->required();
    composeCmd->add_flag("--trace", compose.trace, "also write the GPU command trace");
    composeCmd->add_flag("--watch", compose.watch, "stay, and recompose and write the maps again when the scene file or a template it uses changes");
    composeCmd->add_option("--threads", compose.threads, "worker threads, 0 for every core")->check(CLI::NonNegativeNumber);

    rivlo::app::CopyOptions copy;
    CLI::App* copyCmd = rivlo::app::AddCopyCommand(app, copy);

    std::vector<std::filesystem::path> files;
    CLI::App* validateCmd = app.add_subcommand("validate", "check scene, template and input-script files");
    validateCmd->add_option("files", files, "files to check")->required()->check(CLI::ExistingFile);

    std::vector<std::string> typeNames;
    CLI::App* typesCmd = app.add_subcommand("types", "list component types with their fields, defaults and operations");
    typesCmd->add_option("names", typeNames, "type names (all when none)");

    // The macro returns from main on a parse error and also after printing the help, so everything
    // below runs with arguments that passed their checks.
    CLI11_PARSE(app, argc, argv);
    engine::LoadLimits limits;
    // Limits are applied in command-line order on top of the defaults, and the first one refused
    // ends the program with code 2 before any command runs.
    for (const std::string& a : limitArgs)
        if (std::string error; !engine::SetLoadLimit(limits, a, error)) {
            std::cerr << "rivlo: --limit " << error << '\n';
            return 2;
        }
    // This has to happen before the dispatch below, since the ride, shot and windowed options
    // carry their own copy of the limits. ValidateFiles takes them as an argument instead.
    windowed.limits = ride.limits = shot.limits = limits;

    // A subcommand tests true when it was named on the command line. Each branch returns, so the
    // code after the last one is reached only without a subcommand.
    if (*typesCmd) return rivlo::app::ListTypes(typeNames);
    if (*validateCmd) return rivlo::app::ValidateFiles(files, assets, limits);
    if (*shotCmd) {
        shot.assets = assets;
        return rivlo::app::RunShot(shot);
    }
    if (*composeCmd) {
        compose.assets = assets;
        return rivlo::app::RunCompose(compose);
    }
    if (*copyCmd) {
        copy.assets = assets;
        return rivlo::app::RunCopy(copy);
    }
    if (*rideCmd) {
        ride.assets = assets;
        // An explicit --seconds 30 leaves the same number in `ride` as the default does. These
        // flags let PlanRide put a typed value ahead of the script's header while an untyped
        // default gives way to it.
        ride.secondsGiven = rideSeconds->count() > 0;
        ride.fpsGiven = rideFps->count() > 0;
        return rivlo::app::RunHeadlessRide(ride);
    }

    // The demo: the menu in a window when a display is present, else a headless ride of the
    // riding scene with the demo script and a summary.
    if (headless && !windowed.record.empty()) {
        std::cerr << "rivlo: --record writes what a player does in the window; it cannot be used with --headless\n";
        return 2;
    }
    if (headless && windowed.watch) {
        std::cerr << "rivlo: --watch follows the scene in the window; headless, use rivlo compose --watch\n";
        return 2;
    }
    const std::filesystem::path demo = assets / "scenes" / "menu.json";
    // With --headless the display is not even asked about.
    if (!headless && engine::GameWindow::DisplayAvailable()) {
        if (!std::filesystem::exists(demo)) {
            std::cerr << demo.string() << ": the demo scene is missing\n";
            return 1;
        }
        windowed.assets = assets;
        windowed.scene = playScene.empty() ? demo : playScene;
        const int code = rivlo::app::RunWindowed(windowed);
        // Any result but kNoWindow is the program's exit code. With kNoWindow, control falls
        // through to the headless ride below.
        if (code != rivlo::app::kNoWindow) return code;
        std::cerr << "rivlo: playing headless instead\n";
    }
    // With --headless these options were already refused, so this catches the runs where no
    // display was found or no window came up. A headless ride could not do what was asked, so the
    // program stops. When both options were given, the message names --watch.
    if (!windowed.record.empty() || windowed.watch) {
        std::cerr << "rivlo: " << (windowed.watch ? "--watch" : "--record") << " needs a window, and no display is present\n";
        return 2;
    }
    // `ride` still holds its defaults here because the ride subcommand has returned above. With
    // secondsGiven and fpsGiven false, the demo script's header may set the length and frame rate;
    // otherwise it is 30 seconds at 60 frames per second.
    ride.assets = assets;
    ride.scene = assets / "scenes" / "ride.json";
    // The demo script is optional: without it `ride.input` stays empty and the ride runs with no
    // script. The scene is required, and its absence ends the program with code 1.
    if (std::filesystem::exists(assets / "inputs" / "demo.txt")) ride.input = assets / "inputs" / "demo.txt";
    if (!std::filesystem::exists(ride.scene)) {
        std::cerr << ride.scene.string() << ": the demo scene is missing\n";
        return 1;
    }
    return rivlo::app::RunHeadlessRide(ride);
}
