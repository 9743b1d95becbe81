#pragma once
// Small named values that survive between runs (the player's quality choice, volumes). They
// live in one JSON file; every Save writes a temporary file and renames it over the old one,
// so a crash never leaves a half-written file. A missing file is an empty store; a corrupt one
// is reported once and treated as empty, and is replaced on the next save.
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
    using Value = std::variant<int, float, std::string>;
    void LoadOnce() const;

    std::filesystem::path file_;
    Log& log_;
    mutable bool loaded_ = false;
    mutable std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
