/*
 * Builds a ride recording in memory as text, one line per event, and writes it out on request. The
 * event methods format their arguments and pass them to Line, which adds the time and counts the
 * event. The header is made only when text() runs, so the length may be set after the events.
 */
#include "engine/platform/ride_recorder.hpp"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

// 0.5 stays "0.5", while 0.1 becomes "0.10000000000000001".
std::string Seconds(double time) {
    char stamp[32];
    // Enough digits that the time reads back as the same double.
    std::snprintf(stamp, sizeof stamp, "%.17g", time);
    return stamp;
}

}  // namespace

RideRecorder::RideRecorder(int framesPerSecond, std::string scene) : fps_(framesPerSecond), scene_(std::move(scene)) {}

std::string RideRecorder::text() const {
    std::string header = "# rivlo ride recording; replay with: rivlo ride --input FILE\n";
    if (!scene_.empty()) header += "scene " + scene_ + "\n";
    header += "fps " + std::to_string(fps_) + "\nlength " + Seconds(length_) + "\n";
    return header + text_;
}

// Line(0.5, "key W down") appends "0.5 key W down" and a newline.
void RideRecorder::Line(double time, std::string_view rest) {
    text_ += Seconds(time);
    text_ += ' ';
    text_ += rest;
    text_ += '\n';
    ++events_;
}

void RideRecorder::Key(double time, KeyCode key, bool down) {
    if (key == KeyCode::None) return;
    Line(time, std::string("key ") + KeyCodeName(key) + (down ? " down" : " up"));
}

void RideRecorder::MouseButton(double time, engine::MouseButton button, bool down) {
    const char* name = button == engine::MouseButton::Left ? "Left" : button == engine::MouseButton::Right ? "Right" : "Middle";
    Line(time, std::string("mouse ") + (down ? "down " : "up ") + name);
}

void RideRecorder::MouseMove(double time, Vector2 position, Vector2 delta) {
    char args[96];
    // Nine significant digits bring a float back exactly, and four such numbers fit the buffer
    // even with signs and exponents.
    std::snprintf(args, sizeof args, "mouse move %.9g %.9g %.9g %.9g", position.x, position.y, delta.x, delta.y);
    Line(time, args);
}

void RideRecorder::Pointer(double time, bool down, std::string_view objectPath) {
    // A press that hit no object has nothing to name, so it is neither written nor counted.
    if (objectPath.empty()) return;
    Line(time, std::string("pointer ") + (down ? "down " : "up ") + std::string(objectPath));
}

bool RideRecorder::Save(const std::filesystem::path& file, std::string& error) const {
    std::filesystem::path temp = file;
    temp += ".partial";
    {
        // The enclosing block closes the stream before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            error = file.string() + ": cannot write the recording";
            return false;
        }
    }
    std::error_code ec;
    // The destination is touched only here, so an earlier failure leaves an existing recording as
    // it was.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = file.string() + ": cannot write the recording";
        return false;
    }
    return true;
}

}  // namespace engine
