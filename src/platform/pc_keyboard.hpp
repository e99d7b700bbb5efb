#pragma once
// The PC keyboard's rules: which KeyEvent a physical key makes, and which Keystroke a press
// makes from the modifiers held and the text of the user's layout. Every keyboard source
// describes what happened as a PcKeyAction and lets these rules make the rest: the
// terminal's kitty decoder from its key codes, the legacy decoder and the sim from the
// characters they get (pc_character_action), a window from its key events and text input.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys.hpp"

namespace kax {

// The physical keys of a PC keyboard.
enum class PcKey : uint8_t {
    character,  // a key of the main block that types: which one is its PcKeyAction::base
    enter,
    tab,
    backspace,
    escape,
    ins,
    del,
    home,
    end,
    page_up,
    page_down,
    up,
    down,
    left,
    right,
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
    left_shift,
    right_shift,
    left_ctrl,
    right_ctrl,
    left_alt,
    right_alt,
    caps_lock,
    num_lock,
    scroll_lock,
    print_screen,
    pause,
    keypad_0,  // keypad_0 ... keypad_9 in order: the keypad's digits with Num Lock on
    keypad_1,
    keypad_2,
    keypad_3,
    keypad_4,
    keypad_5,
    keypad_6,
    keypad_7,
    keypad_8,
    keypad_9,
    keypad_point,
    keypad_divide,
    keypad_multiply,  // one key with PrtSc
    keypad_minus,
    keypad_plus,
    keypad_enter,
    keypad_equal,
    keypad_comma,
    keypad_centre,  // the keypad's 5 with Num Lock off: a key that types nothing
    other,          // a key the PC keyboard does not have (Super, Menu, media keys, F13 and up)
};

enum class KeyMotion : uint8_t { press, repeat, release };

// Shift, Ctrl and Alt held (either of each pair), and the Caps Lock state.
struct PcModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool operator==(const PcModifiers&) const = default;
};

// One action of a physical key, as a keyboard source saw it.
struct PcKeyAction {
    PcKey key = PcKey::other;
    // PcKey::character: the character the key types without Shift in the user's layout
    // ('a', '2', '-', U+00F6 for the Swedish layout's key right of L).
    char32_t base = 0;
    KeyMotion motion = KeyMotion::press;
    PcModifiers held;  // as they stood before this action
    // What the layout typed with this press, when the source knows (Unicode); empty
    // otherwise, and the character is made from the base and the modifiers.
    std::u32string text;
    // The character the key types with Shift in the user's layout, when the source knows it
    // ('!' for the key of '1'); 0 otherwise.
    char32_t shifted = 0;
    // The source reports the layout's text with every press that types (a window's text
    // input): an empty text then means the press types nothing (a dead key).
    bool text_reported = false;
    bool operator==(const PcKeyAction&) const = default;
};

// What a key action gives the core: the event, and the keystroke if it is passed on.
struct KeyOutput {
    KeyEvent event;
    std::optional<Keystroke> stroke;
    bool operator==(const KeyOutput& o) const {
        return event.key == o.event.key && event.release == o.event.release &&
               event.ctrl == o.event.ctrl && event.alt == o.event.alt && stroke == o.stroke;
    }
};

// Appends what the action gives, in order: mostly one event with its keystroke (none for
// a release, nor for keys that make none). A key the PC keyboard lacks (PcKey::other)
// gives nothing at all: it ends no wait and no pause. Right Ctrl and right Alt are other keys (they
// end a pause) that hold Ctrl or Alt down; keypad '*' is the PrtSc key. Pause is the
// keyboard's Ctrl+Num Lock (with Ctrl: Ctrl+Break, on Scroll Lock), sent whole at its
// press, so its repeats and releases give nothing. A press whose text holds several
// characters adds a press of its own for each further one.
void pc_key_outputs(const PcKeyAction& action, std::vector<KeyOutput>& out);

// The press a character stands for where only characters arrive (terminal input without
// key events, the sim's typed bytes): control characters are Ctrl with their key (3 is
// Ctrl+C, 0 Ctrl+2, 28 Ctrl+\), 13 Enter, 9 Tab, 27 Esc, 8 and 127 Backspace; a capital A-Z
// is Shift with its letter's key; every other press types the character itself.
PcKeyAction pc_character_action(char32_t character);

// The key a keypad digit key is without Num Lock (or with Shift): the one printed beneath its
// digit (0 Ins, 1 End, 2 Down, 3 PgDn, 4 Left, 6 Right, 7 Home, 8 Up, 9 PgUp, '.' Del), and
// for 5 the middle key, which types nothing. Every other key stays itself.
PcKey keypad_key_without_num_lock(PcKey digit);

// An action from a source that reports the layout's text with every press (a window's or a
// page's key events), before its text is added: the base counts for a typing key alone.
PcKeyAction text_reported_action(PcKey key, char32_t base, KeyMotion motion,
                                 const PcModifiers& held);

// A break asked for from outside the keyboard (SIGINT) is what the keyboard sends for Break:
// Scroll Lock pressed with Ctrl held, which types nothing.
inline KeyOutput break_request_key() {
    return KeyOutput{KeyEvent{Key::scroll_lock, false, true, false}, std::nullopt};
}

}  // namespace kax
