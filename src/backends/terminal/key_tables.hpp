#pragma once
// The key numbers, final bytes and modifier parameters that legacy and kitty-protocol
// sequences share.
#include <array>
#include <optional>

#include "platform/pc_keyboard.hpp"

namespace kax {

struct TildeKey {
    int number;
    PcKey key;
};

// CSI number ~ : the editing block and the function keys.
inline constexpr std::array<TildeKey, 20> tilde_keys = {{
    {1, PcKey::home},    {2, PcKey::ins},       {3, PcKey::del},  {4, PcKey::end},
    {5, PcKey::page_up}, {6, PcKey::page_down}, {7, PcKey::home}, {8, PcKey::end},
    {11, PcKey::f1},     {12, PcKey::f2},       {13, PcKey::f3},  {14, PcKey::f4},
    {15, PcKey::f5},     {17, PcKey::f6},       {18, PcKey::f7},  {19, PcKey::f8},
    {20, PcKey::f9},     {21, PcKey::f10},      {23, PcKey::f11}, {24, PcKey::f12},
}};

inline std::optional<PcKey> key_of_tilde(int number) {
    for (const TildeKey& t : tilde_keys) {
        if (t.number == number) return t.key;
    }
    return std::nullopt;
}

struct FinalKey {
    char final_byte;
    PcKey key;
};

// CSI 1;m X and SS3 X: the cursor keys, Home, End and F1-F4.
inline constexpr std::array<FinalKey, 10> final_keys = {{
    {'A', PcKey::up},
    {'B', PcKey::down},
    {'C', PcKey::right},
    {'D', PcKey::left},
    {'H', PcKey::home},
    {'F', PcKey::end},
    {'P', PcKey::f1},
    {'Q', PcKey::f2},
    {'R', PcKey::f3},
    {'S', PcKey::f4},
}};

inline std::optional<PcKey> key_of_final(char final_byte) {
    for (const FinalKey& f : final_keys) {
        if (f.final_byte == final_byte) return f.key;
    }
    return std::nullopt;
}

// Modifier parameter of a sequence: 1 + bits.
inline constexpr int modifier_shift = 1;
inline constexpr int modifier_alt = 2;
inline constexpr int modifier_ctrl = 4;
inline constexpr int modifier_caps_lock = 64;

inline PcModifiers modifiers_of_parameter(int parameter) {
    const int bits = parameter > 0 ? parameter - 1 : 0;
    return PcModifiers{(bits & modifier_shift) != 0, (bits & modifier_ctrl) != 0,
                       (bits & modifier_alt) != 0, (bits & modifier_caps_lock) != 0};
}

}  // namespace kax
