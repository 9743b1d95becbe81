#include "engine/settings/stored_settings.hpp"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/log.hpp"

namespace engine {

StoredSettings::StoredSettings(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) {}

std::filesystem::path StoredSettings::DefaultPath(std::string_view applicationName) {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".local" / "share";
    else
        base = ".";
    return base / std::string(applicationName) / "settings.json";
}

// Read lazily, so a world that never touches its settings never touches the disk.
void StoredSettings::LoadOnce() const {
    if (loaded_) return;
    loaded_ = true;
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_.Warning("settings file " + file_.string() + " is not a JSON object; starting with empty settings");
        return;
    }
    for (auto& [k, v] : j.items()) {
        if (v.is_number_integer())
            values_[k] = v.get<int>();
        else if (v.is_number())
            values_[k] = v.get<float>();
        else if (v.is_string())
            values_[k] = v.get<std::string>();
        else
            log_.Warning("settings file " + file_.string() + ": value of \"" + k + "\" ignored (not a number or text)");
    }
}

bool StoredSettings::HasKey(std::string_view key) const {
    LoadOnce();
    return values_.find(key) != values_.end();
}

int StoredSettings::GetInt(std::string_view key, int fallback) const {
    LoadOnce();
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return fallback;
}

float StoredSettings::GetFloat(std::string_view key, float fallback) const {
    LoadOnce();
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return fallback;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view fallback) const {
    LoadOnce();
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(fallback);
}

void StoredSettings::SetInt(std::string_view key, int value) {
    LoadOnce();
    values_.insert_or_assign(std::string(key), value);
}

void StoredSettings::SetFloat(std::string_view key, float value) {
    LoadOnce();
    values_.insert_or_assign(std::string(key), value);
}

void StoredSettings::SetString(std::string_view key, std::string value) {
    LoadOnce();
    values_.insert_or_assign(std::string(key), std::move(value));
}

void StoredSettings::DeleteKey(std::string_view key) {
    LoadOnce();
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

bool StoredSettings::Save() {
    LoadOnce();
    nlohmann::json j = nlohmann::json::object();
    for (const auto& entry : values_) std::visit([&](const auto& x) { j[entry.first] = x; }, entry.second);
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::filesystem::path temp = file_;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump(2) << '\n';
        out.flush();
        if (!out) {
            log_.Error("cannot write settings file " + temp.string());
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file_, ec);
    if (ec) {
        log_.Error("cannot replace settings file " + file_.string() + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
