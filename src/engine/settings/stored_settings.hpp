#pragma once
// Small named values that survive between runs (the player's quality choice, volumes). They
// live in one JSON file that other versions of the game, or other programs, may share:
// - values of kinds the store does not model (objects, booleans, arrays, null) and numbers out
//   of range for their kind are kept as they were and written back by the next save; an
//   out-of-range number is reported and reads as the caller's fallback, the other keys load;
// - a file that is not a JSON object is reported, moved aside to "<file>.corrupt" and the
//   store starts empty, so no save ever overwrites what could still be recovered;
// - every Save writes a temporary file of its own name beside the file, syncs it, renames it
//   over the old one and syncs the folder: a crash or a second process saving at the same
//   time never leaves a torn or half-written file.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Log;

class StoredSettings {
public:
    StoredSettings(std::filesystem::path file, Log& log);

    // $XDG_DATA_HOME/<app>/settings.json, falling back to ~/.local/share and then to the
    // working directory.
    static std::filesystem::path DefaultPath(std::string_view applicationName);

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    void DeleteKey(std::string_view key);
    // Writes the file now; returns false (and logs why) when it cannot.
    bool Save();

    const std::filesystem::path& file() const { return file_; }

private:
    // A value kept as the JSON text it was read as, written back unchanged.
    struct Kept {
        std::string json;
    };
    using Value = std::variant<int, float, std::string, Kept>;
    void LoadOnce() const;

    std::filesystem::path file_;
    Log& log_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
