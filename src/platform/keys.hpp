#pragma once
// Key events as the keyboard reports them, and the keystrokes of the type-ahead queue.
#include <cstddef>
#include <cstdint>

namespace kax {

// Physical keys, and the names of keystrokes that carry no character.
enum class Key : uint8_t {
    other,  // any key this list does not name
    ctrl,
    alt,
    left_shift,
    right_shift,
    caps_lock,
    num_lock,
    scroll_lock,  // carries Break
    ins,
    prtsc,  // PrtSc and keypad '*' share one key code
    del,
    home,
    end,
    page_up,
    page_down,
    up,
    down,
    left,
    right,
    enter,
    escape,
    backspace,
    tab,
    space,
    letter,  // A-Z
    digit,   // 0-9 of the main block
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
};
inline constexpr std::size_t key_count = static_cast<std::size_t>(Key::f12) + 1;

// One physical key action; ctrl and alt as they stood before this event.
struct KeyEvent {
    Key key = Key::other;
    bool release = false;  // false: a press (auto-repeat is a press too)
    bool ctrl = false;
    bool alt = false;
};

// One entry of the type-ahead queue: a code page 437 character 1-255, or none (0)
// and the key that made it.
struct Keystroke {
    uint8_t character = 0;
    Key key = Key::other;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const Keystroke&) const = default;
};

inline constexpr Keystroke typed(uint8_t character) {
    return Keystroke{character, Key::other};
}

}  // namespace kax
