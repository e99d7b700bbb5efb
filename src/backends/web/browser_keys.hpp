#pragma once
// A browser's keyboard events made into PC key actions: the physical key from the event's
// code, the text the layout typed from its key, presses, auto-repeats and releases, with the
// modifiers as they stood before the event. A key whose code names no key (an on-screen
// keyboard's, a remapper's) is the character it types, as pc_character_action makes it. What a key
// action then gives the core is the PC keyboard rules' (platform/pc_keyboard). Pure: events in, key
// actions out.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keyboard.hpp"
#include "platform/shortcut_hold.hpp"

namespace kax {

// One KeyboardEvent as the page reads it, or the page losing the keyboard.
struct BrowserKeyInput {
    enum class Type : uint8_t { key_down, key_up, focus_lost };
    Type type = Type::key_down;
    std::string code;  // the physical key: "KeyA", "ShiftLeft", "Numpad7", ...
    std::string key;   // what it types ("a", "Ö", "@") or its name ("Enter", "Dead")
    // The key's unshifted character in the user's layout where the browser tells it (the
    // Keyboard Map API); empty: the key's place on a US keyboard says it.
    std::string base;
    bool repeat = false;
    // The event's own flags: its own key already counted in, as browsers report them.
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool alt_graph = false;
    bool caps_lock = false;
    bool num_lock = false;
    bool composing = false;  // an input method's: its text comes in the element's input events
};

// How the page's script sends an event (kax_key): its type as a code, the place of its row
// here, and its flags as bits, 1 << the place of each row. The script reads both tables from
// browser_key_codes() and writes no code of its own.
struct BrowserKeyType {
    std::string_view name;  // the page's name for it: the DOM event's type, or "focuslost"
    BrowserKeyInput::Type type;
};
inline constexpr std::array<BrowserKeyType, 3> browser_key_types = {{
    {"keydown", BrowserKeyInput::Type::key_down},
    {"keyup", BrowserKeyInput::Type::key_up},
    {"focuslost", BrowserKeyInput::Type::focus_lost},
}};
struct BrowserKeyFlag {
    // The KeyboardEvent's property of this name where it has one (repeat), else its modifier
    // state of this name (getModifierState).
    std::string_view name;
    bool BrowserKeyInput::*field;
};
inline constexpr std::array<BrowserKeyFlag, 8> browser_key_flags = {{
    {"Shift", &BrowserKeyInput::shift},
    {"Control", &BrowserKeyInput::ctrl},
    {"Alt", &BrowserKeyInput::alt},
    {"AltGraph", &BrowserKeyInput::alt_graph},
    {"CapsLock", &BrowserKeyInput::caps_lock},
    {"NumLock", &BrowserKeyInput::num_lock},
    {"repeat", &BrowserKeyInput::repeat},
    {"isComposing", &BrowserKeyInput::composing},
}};

// Both tables as the script reads them, in JSON: {"types":{"keydown":0,...},"flags":{...}}.
std::string browser_key_codes();

// An event's type and flags from their codes; its code, key and base are the caller's.
BrowserKeyInput browser_key_input(int type, int flags);

struct HeldBrowserKey {
    std::string code;
    PcKey key = PcKey::other;  // as its press named it, so its release names it alike
    char32_t base = 0;
    char32_t character = 0;  // for a code that names no key: the character its press typed
};

struct BrowserKeyboard {
    std::vector<HeldBrowserKey> pressed;  // pressed and not yet released, oldest first
    // A Shift, Ctrl or Alt pressed alone waits for its release or the next key: a desktop's
    // shortcut (Alt+Tab away from the browser) turns no page.
    ShortcutHold shortcut_hold;
};

// Takes one event; appends the key actions it makes (none, or one; every held key's release
// when the page loses the keyboard, newest first). False for a press left to the browser:
// one whose text comes in input events instead (an input method's, key "Unidentified" or
// "Process"), one whose code names no key and that types no character, and the browser's
// paste (Ctrl+V, Ctrl+Shift+V, Shift+Ins), whose text comes in its paste event.
bool take_browser_key(BrowserKeyboard& keyboard, const BrowserKeyInput& input,
                      std::vector<PcKeyAction>& out);

// Key actions on their way to the core, in order: through the modifier hold, then through
// the PC keyboard rules.
void deliver_key_actions(BrowserKeyboard& keyboard, const std::vector<PcKeyAction>& actions,
                         std::vector<KeyOutput>& out);

// What one event gives the core (take_browser_key, then deliver_key_actions). Losing the
// keyboard drops a held modifier's press first. False as take_browser_key.
bool browser_key_outputs(BrowserKeyboard& keyboard, const BrowserKeyInput& input,
                         std::vector<KeyOutput>& out);

// The PC's physical key of a KeyboardEvent code. The keypad's digit keys are digits while
// keypad_digits holds (Num Lock on, no Shift), and otherwise the keys printed beneath them.
PcKey pc_key_of_code(std::string_view code, bool keypad_digits);

}  // namespace kax
