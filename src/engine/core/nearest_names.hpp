#pragma once
// "Did you mean" for names typed by hand: the known names closest to a mistyped one.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Up to `most` candidates within a few edits of `typed` (case differences count half), the
// closest first.
std::vector<std::string> NearestNames(std::string_view typed, const std::vector<std::string>& candidates,
                                      std::size_t most = 3);

// "; did you mean "a" or "b"?" for the nearest candidates, or "" when none is near.
std::string DidYouMean(std::string_view typed, const std::vector<std::string>& candidates);

}  // namespace engine
