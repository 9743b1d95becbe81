/*
 * Gathers shader keywords in two lists and replaces a material's set with both at once; the
 * reserved capacity spares small sets any regrowth.
 */
#include "terrain/core/keyword_builder.hpp"

#include <algorithm>

#include "engine/gpu/material.hpp"

namespace rivlo {

KeywordBuilder::KeywordBuilder() {
    keywords.reserve(32);
    initialKeywords.reserve(16);
    kws_.reserve(48);
}

void KeywordBuilder::Remove(std::string_view k) {
    auto it = std::find(keywords.begin(), keywords.end(), k);
    if (it != keywords.end()) keywords.erase(it);
}

void KeywordBuilder::Assign(engine::Material& mat) {
    // Only the scratch is emptied; both lists survive for the caller to clear.
    kws_.clear();
    kws_.insert(kws_.end(), initialKeywords.begin(), initialKeywords.end());
    kws_.insert(kws_.end(), keywords.begin(), keywords.end());
    mat.Keywords().Assign(kws_);
}

}  // namespace rivlo
