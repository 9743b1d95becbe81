/*
 * Ranks known names by edit distance to a typed one and words the best as a question. DidYouMean
 * takes its list from NearestNames, which scores each candidate with Distance.
 */
#include "engine/core/nearest_names.hpp"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// Edit distance in half steps: a letter of another case costs 1, any other edit 2.
int Distance(std::string_view a, std::string_view b) {
    // One row is enough: row[j] is the cost of turning the part of a read so far into the first j
    // letters of b. "Jmp" to "jump" costs 1 + 2 = 3.
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(2 * j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(2 * i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const char x = a[i - 1], y = b[j - 1];
            const int change = x == y ? 0 : std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)) ? 1 : 2;
            const int next = std::min({row[j] + 2, row[j - 1] + 2, diagonal + change});
            // Saves the previous row's value before it is overwritten; the next column needs it.
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

}  // namespace

std::vector<std::string> NearestNames(std::string_view typed, const std::vector<std::string>& candidates,
                                      std::size_t most) {
    // Near: at most a third of the typed name's letters edited, and never fewer than two.
    const int limit = 2 * std::max<int>(2, static_cast<int>(typed.size()) / 3);
    // Five typed letters allow a distance of 4, nine allow 6. An exact match is left out.
    std::vector<std::pair<int, std::string>> near;
    for (const std::string& c : candidates)
        if (int d = Distance(typed, c); d <= limit && c != typed) near.emplace_back(d, c);
    // Stable, so equally near names keep the order of candidates.
    std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (const auto& [d, name] : near)
        if (names.size() < most && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}

std::string DidYouMean(std::string_view typed, const std::vector<std::string>& candidates) {
    const std::vector<std::string> names = NearestNames(typed, candidates);
    if (names.empty()) return "";
    std::string text = "; did you mean ";
    // Three names read "a", "b" or "c".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("\"" + names[i] + "\"");
    return text + "?";
}

}  // namespace engine
