#include "console/answer_keys.hpp"

#include <array>

namespace kax {

namespace {

using A = EditAction;
constexpr bool off = true;  // the key turns insert mode off

// Characters 0-31, indexed by the character (0 is "no character" and never looked up).
constexpr std::array<KeyRule, 32> control_rules = {{
    {A::ignored},          // 0
    {A::typed},            // 1 Ctrl+A
    {A::word_left, off},   // 2 Ctrl+B
    {A::break_key, off},   // 3 Ctrl+C
    {A::typed},            // 4 Ctrl+D
    {A::cut, off},         // 5 Ctrl+E
    {A::word_right, off},  // 6 Ctrl+F
    {A::bell},             // 7 Ctrl+G
    {A::backspace},        // 8 Backspace
    {A::tab},              // 9 Tab
    {A::none, off},        // 10 Ctrl+J, Ctrl+Enter
    {A::home, off},        // 11 Ctrl+K
    {A::bell},             // 12 Ctrl+L
    {A::accept, off},      // 13 Enter
    {A::end, off},         // 14 Ctrl+N
    {A::typed},            // 15 Ctrl+O
    {A::typed},            // 16 Ctrl+P
    {A::typed},            // 17 Ctrl+Q
    {A::insert_mode},      // 18 Ctrl+R
    {A::typed},            // 19 Ctrl+S
    {A::key_line},         // 20 Ctrl+T
    {A::erase, off},       // 21 Ctrl+U
    {A::typed},            // 22 Ctrl+V
    {A::typed},            // 23 Ctrl+W
    {A::typed},            // 24 Ctrl+X
    {A::typed},            // 25 Ctrl+Y
    {A::typed},            // 26 Ctrl+Z
    {A::erase, off},       // 27 Esc
    {A::right, off},       // 28 Ctrl+Backslash
    {A::left, off},        // 29 Ctrl+]
    {A::bell},             // 30 Ctrl+^
    {A::bell},             // 31 Ctrl+_
}};

// From the keyboard this character has no effect in a line; from a redirected input it
// is typed like any other byte.
constexpr uint8_t untyped_character = 0xFD;

// Which modifiers a keystroke without a character must carry for a rule to match.
enum class Held : uint8_t {
    nothing,    // no Shift, Ctrl or Alt
    unshifted,  // no Ctrl or Alt; Shift makes no difference
    shift,      // Shift without Ctrl or Alt
    ctrl,       // Ctrl without Alt
    alt,        // Alt without Ctrl
};

struct KeyEntry {
    Key first, last;  // a range of keys in the order of Key
    Held held;
    KeyRule rule;
};

// Keystrokes without a character; everything not listed is ignored.
constexpr KeyEntry key_entries[] = {
    {Key::del, Key::del, Held::unshifted, {A::del}},
    {Key::left, Key::left, Held::unshifted, {A::left, off}},
    {Key::right, Key::right, Held::unshifted, {A::right, off}},
    {Key::home, Key::home, Held::unshifted, {A::home, off}},
    {Key::end, Key::end, Held::unshifted, {A::end, off}},
    {Key::left, Key::left, Held::ctrl, {A::word_left, off}},
    {Key::right, Key::right, Held::ctrl, {A::word_right, off}},
    {Key::end, Key::end, Held::ctrl, {A::cut, off}},
    {Key::ins, Key::ins, Held::unshifted, {A::insert_mode}},
    {Key::up, Key::up, Held::unshifted, {A::bell}},
    {Key::down, Key::down, Held::unshifted, {A::bell}},
    {Key::home, Key::home, Held::ctrl, {A::bell}},
    {Key::page_down, Key::page_down, Held::ctrl, {A::bell}},
    {Key::letter, Key::letter, Held::alt, {A::bell}},
    {Key::f1, Key::f10, Held::shift, {A::bell}},
    {Key::f1, Key::f10, Held::ctrl, {A::bell}},
    {Key::f1, Key::f10, Held::alt, {A::bell}},
    {Key::digit, Key::digit, Held::ctrl, {A::bell}},  // Ctrl+2, the digit without a character
    {Key::f1, Key::f12, Held::nothing, {A::none}},
};

bool holds(const Keystroke& s, Held held) {
    switch (held) {
        case Held::nothing:
            return !s.shift && !s.ctrl && !s.alt;
        case Held::unshifted:
            return !s.ctrl && !s.alt;
        case Held::shift:
            return s.shift && !s.ctrl && !s.alt;
        case Held::ctrl:
            return s.ctrl && !s.alt;
        case Held::alt:
            return s.alt && !s.ctrl;
    }
    return false;
}

KeyRule character_rule(uint8_t character) {
    if (character < control_rules.size()) return control_rules[character];
    if (character == untyped_character) return {A::ignored};
    return {A::typed};
}

}  // namespace

KeyRule key_rule(const Keystroke& stroke) {
    if (stroke.character != 0) return character_rule(stroke.character);
    for (const KeyEntry& e : key_entries) {
        if (stroke.key >= e.first && stroke.key <= e.last && holds(stroke, e.held)) return e.rule;
    }
    return {A::ignored};
}

KeyRule stream_byte_rule(uint8_t byte) {
    if (byte == untyped_character) return {A::typed};
    return character_rule(byte);
}

const ByteSet& stream_typed_characters() {
    static const ByteSet typed = [] {
        ByteSet set{};
        for (std::size_t c = 0; c < set.size(); ++c) {
            set[c] = stream_byte_rule(static_cast<uint8_t>(c)).action == A::typed;
        }
        return set;
    }();
    return typed;
}

}  // namespace kax
