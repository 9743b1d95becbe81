#pragma once
// Flags for objects a system makes on its own (scatter containers, spawned props, road
// pieces, sound holders): kept out of hierarchy listings, never written to a scene file, and
// refused by editing tools. A flag affects only the object it is set on, not its children.
#include <cstdint>

namespace engine {

enum class HideFlags : std::uint8_t {
    None = 0,
    Hidden = 1 << 0,       // left out of hierarchy listings
    NeverSaved = 1 << 1,   // made at run time; a scene writer skips it and its subtree
    NotEditable = 1 << 2,  // tools may look at it but not change it
    HiddenNeverSaved = Hidden | NeverSaved,
    All = Hidden | NeverSaved | NotEditable,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return HideFlags(std::uint8_t(a) | std::uint8_t(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
    return HideFlags(std::uint8_t(a) & std::uint8_t(b));
}
constexpr HideFlags operator~(HideFlags a) { return HideFlags(~std::uint8_t(a) & std::uint8_t(HideFlags::All)); }
// True when every flag of `wanted` is set in `flags`.
constexpr bool HasAll(HideFlags flags, HideFlags wanted) { return (flags & wanted) == wanted; }

}  // namespace engine
