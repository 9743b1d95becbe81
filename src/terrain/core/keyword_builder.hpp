#pragma once
// Collects a stamp's shader keywords while its material is prepared, then hands them to the
// material in one go. `initialKeywords` are the stamp's own fixed keywords, `keywords` those
// its filters add; Assign gives the material exactly initialKeywords followed by keywords,
// replacing whatever it held. Duplicates are kept here and insertion order is preserved.
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Material;
}

namespace rivlo {

class KeywordBuilder {
public:
    KeywordBuilder();

    std::vector<std::string> keywords;
    std::vector<std::string> initialKeywords;

    void Add(std::string_view k) { keywords.emplace_back(k); }
    // Removes the first occurrence, if any.
    void Remove(std::string_view k);
    void Clear() { keywords.clear(); }
    void ClearInitial() { initialKeywords.clear(); }
    void Assign(engine::Material& mat);

private:
    std::vector<std::string> kws_;  // scratch for Assign; keeps its capacity between calls
};

}  // namespace rivlo
