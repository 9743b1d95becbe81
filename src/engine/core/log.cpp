/*
 * Stores log entries in order, optionally echoes them to standard error, then passes each to the
 * listener. The counting methods scan the stored entries, so dropped ones no longer count.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    // The emptiness test matters for a capacity of 0, where there may be nothing to erase.
    if (entries_.size() >= capacity_ && !entries_.empty()) entries_.erase(entries_.begin());
    entries_.push_back({level, std::string(text)});
    if (echo_ && level >= echoMinimum_) {
        // The precision bounds the print, since a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    }
    // The listener receives a reference into entries_, which another Write or a Clear can
    // invalidate.
    if (listener_) listener_(entries_.back());
}

std::size_t Log::Count(LogLevel level, std::string_view text) const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += (e.level == level && e.text == text) ? 1 : 0;
    return n;
}

std::size_t Log::CountContaining(LogLevel level, std::string_view part) const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += (e.level == level && e.text.find(part) != std::string::npos) ? 1 : 0;
    return n;
}

std::size_t Log::Count(LogLevel level) const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e.level == level ? 1 : 0;
    return n;
}

}  // namespace engine
