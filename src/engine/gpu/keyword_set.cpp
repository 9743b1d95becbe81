/*
 * Keeps shader keywords unique in a vector by linear search; both Assign overloads go through
 * Enable, which drops empty and repeated names.
 */
#include "engine/gpu/keyword_set.hpp"

#include <algorithm>

namespace engine {

void KeywordSet::Assign(std::span<const std::string> keywords) {
    // Clearing comes first, so the span must not view this set's own Keywords().
    keywords_.clear();
    for (const std::string& k : keywords) Enable(k);
}

void KeywordSet::Assign(std::initializer_list<std::string_view> keywords) {
    keywords_.clear();
    for (std::string_view k : keywords) Enable(k);
}

void KeywordSet::Enable(std::string_view keyword) {
    if (keyword.empty() || IsEnabled(keyword)) return;
    keywords_.emplace_back(keyword);
}

void KeywordSet::Disable(std::string_view keyword) {
    auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
    if (it != keywords_.end()) keywords_.erase(it);
}

bool KeywordSet::IsEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

std::string KeywordSet::ToString() const {
    std::string s;
    for (const std::string& k : keywords_) {
        // Testing s for the separator works because no stored keyword is empty.
        if (!s.empty()) s += ' ';
        s += k;
    }
    return s;
}

}  // namespace engine
