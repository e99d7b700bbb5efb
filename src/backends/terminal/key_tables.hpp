#pragma once
// The key numbers, final bytes and modifier parameters that legacy and kitty-protocol
// sequences share.
#include <array>
#include <optional>
#include <string_view>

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

// CSI Z is the back tab, in legacy input and in the kitty protocol alike: Tab with Shift.
inline constexpr char back_tab_final = 'Z';
inline void make_back_tab(PcKeyAction& a) {
    a.key = PcKey::tab;
    a.held.shift = true;
}

// A whole legacy sequence that stands for one key with its modifiers.
struct WholeSequenceKey {
    std::string_view parameters;
    char final_byte;
    PcKey key;
    int modifiers;
};

// The editing keys as st sends them without keypad-transmit mode.
inline constexpr std::array<WholeSequenceKey, 9> st_editing_keys = {{
    {"4", 'h', PcKey::ins, 1},
    {"4", 'l', PcKey::ins, 1 + modifier_shift},
    {"", 'L', PcKey::ins, 1 + modifier_ctrl},
    {"", 'P', PcKey::del, 1},
    {"2", 'K', PcKey::del, 1 + modifier_shift},
    {"", 'M', PcKey::del, 1 + modifier_ctrl},
    {"", 'J', PcKey::end, 1 + modifier_ctrl},
    {"", 'K', PcKey::end, 1 + modifier_shift},
    {"2", 'J', PcKey::home, 1 + modifier_shift},
}};

inline const WholeSequenceKey* st_editing_key(std::string_view parameters, char final_byte) {
    for (const WholeSequenceKey& k : st_editing_keys) {
        if (k.parameters == parameters && k.final_byte == final_byte) return &k;
    }
    return nullptr;
}

// urxvt's modified keys: a CSI number ~ key ends in ^ with Ctrl, $ with Shift and @ with
// both; its cursor keys are lower-case letters, after CSI with Shift and after SS3 with Ctrl.
inline constexpr char urxvt_ctrl_final = '^';
inline constexpr char urxvt_shift_final = '$';  // a CSI intermediate byte elsewhere
inline constexpr char urxvt_ctrl_shift_final = '@';

inline std::optional<int> urxvt_tilde_modifiers(char final_byte) {
    switch (final_byte) {
        case urxvt_ctrl_final:
            return 1 + modifier_ctrl;
        case urxvt_shift_final:
            return 1 + modifier_shift;
        case urxvt_ctrl_shift_final:
            return 1 + modifier_ctrl + modifier_shift;
        default:
            return std::nullopt;
    }
}

inline std::optional<PcKey> urxvt_cursor_key(char final_byte) {
    switch (final_byte) {
        case 'a':
            return PcKey::up;
        case 'b':
            return PcKey::down;
        case 'c':
            return PcKey::right;
        case 'd':
            return PcKey::left;
        default:
            return std::nullopt;
    }
}

}  // namespace kax
