#pragma once
// The key numbers and final bytes that legacy and kitty-protocol sequences share.
#include <array>
#include <optional>

#include "platform/keys.hpp"

namespace kax {

struct TildeKey {
    int number;
    Key key;
};

// CSI number ~ : the editing block and the function keys.
inline constexpr std::array<TildeKey, 20> tilde_keys = {{
    {1, Key::home},      {2, Key::ins},  {3, Key::del},  {4, Key::end},  {5, Key::page_up},
    {6, Key::page_down}, {7, Key::home}, {8, Key::end},  {11, Key::f1},  {12, Key::f2},
    {13, Key::f3},       {14, Key::f4},  {15, Key::f5},  {17, Key::f6},  {18, Key::f7},
    {19, Key::f8},       {20, Key::f9},  {21, Key::f10}, {23, Key::f11}, {24, Key::f12},
}};

inline std::optional<Key> key_of_tilde(int number) {
    for (const TildeKey& t : tilde_keys) {
        if (t.number == number) return t.key;
    }
    return std::nullopt;
}

// The final byte of CSI 1;m X or SS3 X.
inline std::optional<Key> key_of_final(char final_byte) {
    switch (final_byte) {
        case 'A':
            return Key::up;
        case 'B':
            return Key::down;
        case 'C':
            return Key::right;
        case 'D':
            return Key::left;
        case 'H':
            return Key::home;
        case 'F':
            return Key::end;
        case 'P':
            return Key::f1;
        case 'Q':
            return Key::f2;
        case 'R':
            return Key::f3;
        case 'S':
            return Key::f4;
        default:
            return std::nullopt;
    }
}

// Modifier parameter of a sequence: 1 + bits.
inline constexpr int modifier_shift = 1;
inline constexpr int modifier_alt = 2;
inline constexpr int modifier_ctrl = 4;

}  // namespace kax
