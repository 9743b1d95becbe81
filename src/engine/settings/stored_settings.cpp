/*
 * Keeps named values in a map that is filled from a JSON file on first use and written back only
 * by Save(). Each accessor that touches the map calls LoadOnce() first, so reads and edits act on
 * what the file held. Loading masks numbers too large for a double, parses the text and sorts each
 * entry into int, float, string or Kept. Save() turns the map back into JSON and replaces the file
 * through a temporary one, so an edit without a later Save() is lost.
 */
#include "engine/settings/stored_settings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/json_text.hpp"
#include "engine/core/load_limits.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text_file.hpp"

namespace engine {

namespace {

// What an overflowing number is replaced by before parsing, so that 1e400 costs its own key
// only: nlohmann refuses the whole text otherwise. No settings text holds these control
// characters.
constexpr const char* kOverflow = "\u0001rivlo: number out of range\u0001";

// Replaces numbers too large for a double by a marker string, outside strings only.
std::string MarkOverflowingNumbers(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            // An escaped character is copied without being looked at, so the quote in \" does not
            // end the string and digits after it stay text.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            out += c;
            ++i;
            continue;
        }
        if (c == '"') inString = true;
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        // Takes the longest stretch of number characters, so -1e400 is judged as one token rather
        // than as -1, e and 400.
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '\0' && std::strchr("0123456789.eE+-", text[end]) != nullptr) ++end;
        const std::string token = text.substr(i, end - i);
        // strtod gives infinity only on overflow: 1e400 is replaced, while 1e39 is finite as a
        // double and passes through to the per-key conversion in LoadOnce().
        if (std::isinf(std::strtod(token.c_str(), nullptr)))
            out += nlohmann::json(kOverflow).dump();
        else
            out += token;
        i = end;
    }
    return out;
}

bool SyncFolder(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which stands for the working directory here.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes all of `text` to the open file and syncs it; empty, or what went wrong.
std::string WriteAndSync(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal may interrupt the call before anything is written; the same bytes are tried
        // again. A short write is handled by advancing `done` and looping.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::strerror(errno);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return std::strerror(errno);
    return {};
}

// Creates a temporary file beside `file` under a name no other save uses (this process, this
// save; a name left by a crashed process of the same id is skipped). -1 when none can be made.
int CreateTemporary(const std::filesystem::path& file, std::filesystem::path& temp) {
    // Shared by all stores of the process, so two of them saving at once draw different numbers.
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = file;
        temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // O_EXCL makes the open fail on an existing name instead of reusing that file, which is
        // what lets the loop step on to the next number.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Only a taken name is worth another attempt; any other failure returns -1 at once, with
        // errno still set for the caller's message.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

StoredSettings::StoredSettings(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) {}

std::filesystem::path StoredSettings::DefaultPath(std::string_view applicationName) {
    std::filesystem::path base;
    // A variable that is set but empty counts as unset. With only HOME=/home/u and the name "app"
    // the result is /home/u/.local/share/app/settings.json.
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
    // Set before reading, so a missing or unreadable file is tried once and not again on every
    // access.
    loaded_ = true;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string text, error;
    nlohmann::json j;
    const LoadLimits limits;
    if (!ReadTextFile(file_, text, error, limits.fileBytes)) {
        log_.Warning("settings file " + error + "; starting with empty settings");
        return;
    }
    // The parse runs first; `error` is still empty when the text is valid JSON but, say, an array,
    // and the message below then leaves out the parenthesis.
    if (!ParseJsonText(MarkOverflowingNumbers(text), file_.string(), limits.jsonDepth, j, error) || !j.is_object()) {
        // Keep the file for whoever can mend it; the next save starts a new one.
        std::filesystem::path aside = file_;
        aside += ".corrupt";
        std::filesystem::rename(file_, aside, ec);
        log_.Warning("settings file " + file_.string() + " is not a JSON object" +
                     (error.empty() ? std::string() : " (" + error + ")") +
                     (ec ? "; it could not be moved aside (" + ec.message() + ")" : "; moved to " + aside.string()) +
                     "; starting with empty settings");
        return;
    }
    for (auto& [k, v] : j.items()) {
        int i = 0;
        float f = 0;
        // The spelling in the file picks the type: 3 becomes an int and 3.0 a float, and the
        // getters do not convert between them.
        if (v.is_number_integer() && JsonToInt(v, i)) {
            values_[k] = i;
        } else if (v.is_number() && !v.is_number_integer() && JsonToFloat(v, f)) {
            values_[k] = f;
        } else if (v.is_string() && v.get_ref<const std::string&>() == kOverflow) {
            // The marker is not stored, so HasKey() is false for this key and the next save leaves
            // it out.
            log_.Warning("settings file " + file_.string() + ": the number of \"" + k +
                         "\" is out of range; it is dropped and the default is used");
        } else if (v.is_string()) {
            values_[k] = v.get<std::string>();
        } else {
            if (v.is_number())
                log_.Warning("settings file " + file_.string() + ": \"" + k + "\": " + v.dump() +
                             " is out of range; the default is used, the value is kept");
            // Keeps the value's JSON text. HasKey() reports such a key, but every typed getter
            // returns its fallback for it.
            values_[k] = Kept{v.dump()};
        }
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
    // get_if yields null when another type is stored, so a key holding 2.5 reads as the fallback
    // here, not as 2.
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

// Loading comes first because a later load would write the file's value over the new one. The key
// takes the new type, whatever it held before.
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

// Without the load first, the key would come back from the file on the next access. An absent key
// is ignored.
void StoredSettings::DeleteKey(std::string_view key) {
    LoadOnce();
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

bool StoredSettings::Save() {
    LoadOnce();
    nlohmann::json j = nlohmann::json::object();
    for (const auto& entry : values_)
        std::visit(
            [&](const auto& x) {
                // Kept text is parsed back into a value; assigning the string itself would write
                // it out in quotes.
                if constexpr (std::is_same_v<std::decay_t<decltype(x)>, Kept>)
                    j[entry.first] = nlohmann::json::parse(x.json);
                else
                    j[entry.first] = x;
            },
            entry.second);
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::filesystem::path temp;
    const int fd = CreateTemporary(file_, temp);
    if (fd < 0) {
        log_.Error("cannot write settings file " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    std::string problem = WriteAndSync(fd, j.dump(2) + "\n");
    // Closing can report a write failure too, but an earlier problem is the one worth logging.
    if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
    if (!problem.empty()) {
        log_.Error("cannot write settings file " + temp.string() + ": " + problem);
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The old file stays untouched up to this point. The temporary lies in the same folder, so the
    // rename replaces the file in one step.
    std::filesystem::rename(temp, file_, ec);
    if (ec) {
        log_.Error("cannot replace settings file " + file_.string() + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The new file is already in place, so a failed folder sync is only a warning and the save
    // still counts as done.
    if (!SyncFolder(file_.parent_path())) log_.Warning("settings file " + file_.string() + ": the folder could not be synced");
    return true;
}

}  // namespace engine
