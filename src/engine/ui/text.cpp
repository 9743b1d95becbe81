/*
 * Supplies the names of the text alignments to reflection.
 */
#include "engine/ui/text.hpp"

namespace engine {

namespace {
// Each name is tied to its enumerator by a cast, so reordering TextAnchor keeps the pairs right,
// but a new enumerator needs a row here.
constexpr EnumEntry kAnchors[] = {
    {static_cast<int>(TextAnchor::UpperLeft), "UpperLeft"},
    {static_cast<int>(TextAnchor::UpperCenter), "UpperCenter"},
    {static_cast<int>(TextAnchor::UpperRight), "UpperRight"},
    {static_cast<int>(TextAnchor::MiddleLeft), "MiddleLeft"},
    {static_cast<int>(TextAnchor::MiddleCenter), "MiddleCenter"},
    {static_cast<int>(TextAnchor::MiddleRight), "MiddleRight"},
    {static_cast<int>(TextAnchor::LowerLeft), "LowerLeft"},
    {static_cast<int>(TextAnchor::LowerCenter), "LowerCenter"},
    {static_cast<int>(TextAnchor::LowerRight), "LowerRight"},
};
}  // namespace

// The unnamed pointer only selects the overload by type.
std::span<const EnumEntry> EnumEntries(TextAnchor*) {
    return kAnchors;
}

}  // namespace engine
