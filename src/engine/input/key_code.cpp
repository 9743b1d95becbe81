/*
 * Maps KeyCode values to their names and back through one constant table. Both lookups scan it
 * from the front and fall back to None, while EnumEntries exposes the same table as a span.
 */
#include "engine/input/key_code.hpp"

#include <array>
#include <cctype>

namespace engine {

namespace {
// Value and name come from the same token, so an entry can't pair a key with another key's name. A
// key missing from the table has no name in either direction.
#define K(name) EnumEntry{static_cast<int>(KeyCode::name), #name}
constexpr std::array kKeys = {
    K(None), K(A), K(B), K(C), K(D), K(E), K(F), K(G), K(H), K(I), K(J), K(K), K(L), K(M), K(N), K(O), K(P),
    K(Q), K(R), K(S), K(T), K(U), K(V), K(W), K(X), K(Y), K(Z), K(Alpha0), K(Alpha1), K(Alpha2), K(Alpha3),
    K(Alpha4), K(Alpha5), K(Alpha6), K(Alpha7), K(Alpha8), K(Alpha9), K(Keypad0), K(Keypad1), K(Keypad2),
    K(Keypad3), K(Keypad4), K(Keypad5), K(Keypad6), K(Keypad7), K(Keypad8), K(Keypad9), K(Space), K(Return),
    K(Escape), K(Tab), K(Backspace), K(LeftShift), K(RightShift), K(LeftControl), K(RightControl), K(LeftAlt),
    K(RightAlt), K(UpArrow), K(DownArrow), K(LeftArrow), K(RightArrow), K(F1), K(F2), K(F3), K(F4), K(F5),
    K(F6), K(F7), K(F8), K(F9), K(F10), K(F11), K(F12),
};
#undef K

// The unsigned char casts matter because std::tolower is undefined for negative values other than
// EOF.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

std::span<const EnumEntry> EnumEntries(KeyCode*) { return kKeys; }

// An unknown name and "none" both give None, so the result alone can't tell them apart.
KeyCode KeyCodeFromName(std::string_view name) {
    for (const auto& e : kKeys)
        if (EqualNoCase(e.name, name)) return static_cast<KeyCode>(e.value);
    return KeyCode::None;
}

const char* KeyCodeName(KeyCode key) {
    for (const auto& e : kKeys)
        if (e.value == static_cast<int>(key)) return e.name;
    return "None";
}

}  // namespace engine
