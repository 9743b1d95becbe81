#pragma once
// An ordered set of shader keywords. Assign replaces the whole set; the order is kept for the
// command trace but means nothing to a kernel.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class KeywordSet {
public:
    void Assign(std::span<const std::string> keywords);
    void Assign(std::initializer_list<std::string_view> keywords);
    void Enable(std::string_view keyword);
    void Disable(std::string_view keyword);
    void Set(std::string_view keyword, bool enabled) { enabled ? Enable(keyword) : Disable(keyword); }
    bool IsEnabled(std::string_view keyword) const;
    void Clear() { keywords_.clear(); }

    const std::vector<std::string>& Keywords() const { return keywords_; }
    bool Empty() const { return keywords_.empty(); }
    // Space-separated, in set order.
    std::string ToString() const;
    bool operator==(const KeywordSet&) const = default;

private:
    std::vector<std::string> keywords_;
};

}  // namespace engine
