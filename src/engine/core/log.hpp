#pragma once
// The engine log: every warning and error a component reports, with its exact text. Tests read
// the entries; a run can also echo them to standard error.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    const std::vector<LogEntry>& entries() const { return entries_; }
    // Number of entries of that level whose text equals `text` exactly.
    std::size_t Count(LogLevel level, std::string_view text) const;
    // Number of entries of that level whose text contains `part`.
    std::size_t CountContaining(LogLevel level, std::string_view part) const;
    std::size_t Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

    // Also print entries at or above `minimum` to standard error.
    void EchoToStderr(bool on, LogLevel minimum = LogLevel::Warning) {
        echo_ = on;
        echoMinimum_ = minimum;
    }
    // Called for every entry after it is stored (a window's console, a test hook).
    void SetListener(std::function<void(const LogEntry&)> listener) { listener_ = std::move(listener); }
    // Keeps at most this many entries; older ones are dropped (long headless rides).
    void SetCapacity(std::size_t capacity) { capacity_ = capacity; }

private:
    std::vector<LogEntry> entries_;
    std::function<void(const LogEntry&)> listener_;
    std::size_t capacity_ = 100000;
    bool echo_ = false;
    LogLevel echoMinimum_ = LogLevel::Warning;
};

const char* ToString(LogLevel level);

}  // namespace engine
