#include "backends/web/browser_keys.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "text/utf8.hpp"

namespace kax {

namespace {

struct CodeKey {
    std::string_view code;
    PcKey key;
    char32_t base = 0;  // for the main block: its character on a US keyboard
};

// clang-format off
// The physical keys past the runs of letters, digits and F-keys.
constexpr std::array<CodeKey, 63> code_keys = {{
    {"Enter",          PcKey::enter},
    {"Escape",         PcKey::escape},
    {"Backspace",      PcKey::backspace},
    {"Tab",            PcKey::tab},
    {"Space",          PcKey::character, ' '},
    {"Minus",          PcKey::character, '-'},
    {"Equal",          PcKey::character, '='},
    {"BracketLeft",    PcKey::character, '['},
    {"BracketRight",   PcKey::character, ']'},
    {"Backslash",      PcKey::character, '\\'},
    {"Semicolon",      PcKey::character, ';'},
    {"Quote",          PcKey::character, '\''},
    {"Backquote",      PcKey::character, '`'},
    {"Comma",          PcKey::character, ','},
    {"Period",         PcKey::character, '.'},
    {"Slash",          PcKey::character, '/'},
    {"IntlBackslash",  PcKey::character, '<'},  // < > on the Swedish keyboard
    {"IntlRo",         PcKey::character, '\\'},
    {"IntlYen",        PcKey::character, '\\'},
    {"CapsLock",       PcKey::caps_lock},
    {"PrintScreen",    PcKey::print_screen},
    {"ScrollLock",     PcKey::scroll_lock},
    {"Pause",          PcKey::pause},
    {"Insert",         PcKey::ins},
    {"Home",           PcKey::home},
    {"PageUp",         PcKey::page_up},
    {"Delete",         PcKey::del},
    {"End",            PcKey::end},
    {"PageDown",       PcKey::page_down},
    {"ArrowRight",     PcKey::right},
    {"ArrowLeft",      PcKey::left},
    {"ArrowDown",      PcKey::down},
    {"ArrowUp",        PcKey::up},
    {"NumLock",        PcKey::num_lock},
    {"NumpadDivide",   PcKey::keypad_divide},
    {"NumpadMultiply", PcKey::keypad_multiply},
    {"NumpadSubtract", PcKey::keypad_minus},
    {"NumpadAdd",      PcKey::keypad_plus},
    {"NumpadEnter",    PcKey::keypad_enter},
    {"NumpadEqual",    PcKey::keypad_equal},
    {"NumpadComma",    PcKey::keypad_comma},
    {"Numpad0",        PcKey::keypad_0},  // the digit keys with Num Lock
    {"Numpad1",        PcKey::keypad_1},
    {"Numpad2",        PcKey::keypad_2},
    {"Numpad3",        PcKey::keypad_3},
    {"Numpad4",        PcKey::keypad_4},
    {"Numpad5",        PcKey::keypad_5},
    {"Numpad6",        PcKey::keypad_6},
    {"Numpad7",        PcKey::keypad_7},
    {"Numpad8",        PcKey::keypad_8},
    {"Numpad9",        PcKey::keypad_9},
    {"NumpadDecimal",  PcKey::keypad_point},
    {"ControlLeft",    PcKey::left_ctrl},
    {"ControlRight",   PcKey::right_ctrl},
    {"ShiftLeft",      PcKey::left_shift},
    {"ShiftRight",     PcKey::right_shift},
    {"AltLeft",        PcKey::left_alt},
    {"AltRight",       PcKey::right_alt},
    {"MetaLeft",       PcKey::other},
    {"MetaRight",      PcKey::other},
    {"ContextMenu",    PcKey::other},
    {"Lang1",          PcKey::other},
    {"Lang2",          PcKey::other},
}};

// clang-format on

constexpr int function_keys = 12;

// "KeyA" to "KeyZ", "Digit0" to "Digit9": the letter or digit, or 0.
char32_t letter_or_digit(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return static_cast<char32_t>(code[3] - 'A' + 'a');
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return static_cast<char32_t>(code[5]);
    }
    return 0;
}

// "F1" to "F12": 1 to 12, or 0.
int function_key_number(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
    int n = 0;
    for (const char c : code.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= function_keys ? n : 0;
}

const CodeKey* code_key(std::string_view code) {
    const auto k = std::find_if(code_keys.begin(), code_keys.end(),
                                [code](const CodeKey& c) { return c.code == code; });
    return k == code_keys.end() ? nullptr : &*k;
}

// A key's value is its text when it is one character; otherwise it names the key
// ("Enter", "Shift") or a dead key, and the press types nothing.
std::u32string typed_text(std::string_view key) {
    std::u32string text = utf8_decode(key);
    if (text.size() != 1 || text.front() < 0x20 || text.front() == 0x7F) return {};
    return text;
}

char32_t base_of(const BrowserKeyInput& input) {
    const std::u32string layout = utf8_decode(input.base);
    if (layout.size() == 1) return layout.front();
    if (const char32_t c = letter_or_digit(input.code)) return c;
    if (const CodeKey* k = code_key(input.code)) return k->base;
    return 0;
}

bool holds(const BrowserKeyboard& keyboard, std::string_view code) {
    return std::any_of(keyboard.pressed.begin(), keyboard.pressed.end(),
                       [code](const HeldBrowserKey& h) { return h.code == code; });
}

// The pair of keys a modifier key belongs to; its other key is held or not.
struct ModifierPair {
    std::string_view left, right;
    bool PcModifiers::*flag;
};
constexpr std::array<ModifierPair, 3> modifier_pairs = {{
    {"ShiftLeft", "ShiftRight", &PcModifiers::shift},
    {"ControlLeft", "ControlRight", &PcModifiers::ctrl},
    {"AltLeft", "", &PcModifiers::alt},  // right Alt is AltGr: it is no Alt
}};

// Browsers report the modifiers with the event's own key already counted in (held, let go,
// or its lock turned); the PC reports them as they stood before it.
PcModifiers modifiers_before(const BrowserKeyboard& keyboard, const BrowserKeyInput& input) {
    PcModifiers m{input.shift, input.ctrl, input.alt, input.caps_lock};
    if (input.alt_graph || holds(keyboard, "AltRight")) {
        // AltGr: some systems report it as Ctrl and Alt; only the keys themselves count.
        m.alt = holds(keyboard, "AltLeft");
        m.ctrl = holds(keyboard, "ControlLeft") || holds(keyboard, "ControlRight");
    }
    const bool press = input.type == BrowserKeyInput::Type::key_down && !input.repeat;
    for (const ModifierPair& p : modifier_pairs) {
        if (input.code != p.left && (p.right.empty() || input.code != p.right)) continue;
        const std::string_view other = input.code == p.left ? p.right : p.left;
        if (input.type == BrowserKeyInput::Type::key_up) {
            m.*p.flag = true;
        } else if (press) {
            m.*p.flag = !other.empty() && holds(keyboard, other);
        }
    }
    if (press && input.code == "CapsLock") m.caps_lock = !input.caps_lock;
    return m;
}

bool num_lock_before(const BrowserKeyInput& input) {
    const bool press = input.type == BrowserKeyInput::Type::key_down && !input.repeat;
    return press && input.code == "NumLock" ? !input.num_lock : input.num_lock;
}

// A code that names a key of the table or the runs; "", "Unidentified" and codes of keys
// yet to come name none.
bool names_a_key(std::string_view code) {
    return letter_or_digit(code) != 0 || function_key_number(code) != 0 || code_key(code);
}

// The browser's own paste, whose text its paste event brings.
bool is_paste_shortcut(const BrowserKeyInput& input) {
    if (input.code == "KeyV") return input.ctrl && !input.alt;
    return input.code == "Insert" && input.shift && !input.ctrl && !input.alt;
}

bool typed_by_input_events(const BrowserKeyInput& input) {
    return input.composing || input.key == "Unidentified" || input.key == "Process";
}

// A key whose code names none is the one character it types: its press is that character's
// (pc_character_action), and its release the release of the same.
bool character_key_down(BrowserKeyboard& keyboard, const BrowserKeyInput& input,
                        std::vector<PcKeyAction>& out) {
    const std::u32string text = typed_text(input.key);
    if (text.empty()) return false;
    PcKeyAction a = pc_character_action(text.front());
    if (input.repeat) a.motion = KeyMotion::repeat;
    const bool held =
        std::any_of(keyboard.pressed.begin(), keyboard.pressed.end(), [&](const HeldBrowserKey& h) {
            return h.code == input.code && h.character == text.front();
        });
    if (!held) keyboard.pressed.push_back({input.code, a.key, a.base, text.front()});
    out.push_back(std::move(a));
    return true;
}

bool key_down(BrowserKeyboard& keyboard, const BrowserKeyInput& input,
              std::vector<PcKeyAction>& out) {
    if (typed_by_input_events(input) || is_paste_shortcut(input)) return false;
    if (!names_a_key(input.code)) return character_key_down(keyboard, input, out);
    const PcModifiers before = modifiers_before(keyboard, input);
    std::u32string text = typed_text(input.key);
    // A keypad key that types a digit has Num Lock on, whatever the lock's state says (not
    // every system reports it).
    const bool keypad_digits = !text.empty() || (num_lock_before(input) && !before.shift);
    const PcKey key = pc_key_of_code(input.code, keypad_digits);
    PcKeyAction a = text_reported_action(
        key, base_of(input), input.repeat ? KeyMotion::repeat : KeyMotion::press, before);
    a.text = std::move(text);
    if (!holds(keyboard, input.code)) keyboard.pressed.push_back({input.code, key, a.base});
    out.push_back(std::move(a));
    return true;
}

// The key an event releases: the one of its code, and for a code that names no key, of the
// character it typed (or the newest such key, when the release says another: Shift let go
// first). A release of a key not held is one already released when the focus went.
std::vector<HeldBrowserKey>::iterator released_key(BrowserKeyboard& keyboard,
                                                   const BrowserKeyInput& input) {
    auto& pressed = keyboard.pressed;
    const auto of_code = [&](const HeldBrowserKey& h) { return h.code == input.code; };
    if (names_a_key(input.code)) return std::find_if(pressed.begin(), pressed.end(), of_code);
    const std::u32string text = typed_text(input.key);
    const auto same = std::find_if(pressed.begin(), pressed.end(), [&](const HeldBrowserKey& h) {
        return of_code(h) && !text.empty() && h.character == text.front();
    });
    if (same != pressed.end()) return same;
    const auto newest = std::find_if(pressed.rbegin(), pressed.rend(), of_code);
    return newest == pressed.rend() ? pressed.end() : std::prev(newest.base());
}

void key_up(BrowserKeyboard& keyboard, const BrowserKeyInput& input,
            std::vector<PcKeyAction>& out) {
    const auto held = released_key(keyboard, input);
    if (held == keyboard.pressed.end()) return;
    out.push_back(text_reported_action(held->key, held->base, KeyMotion::release,
                                       modifiers_before(keyboard, input)));
    keyboard.pressed.erase(held);
}

// The page no longer hears the keyboard: every key still held is let go, newest first, each
// with the modifiers the keys still held make.
void release_all(BrowserKeyboard& keyboard, std::vector<PcKeyAction>& out) {
    while (!keyboard.pressed.empty()) {
        const HeldBrowserKey h = keyboard.pressed.back();
        PcModifiers m;
        for (const HeldBrowserKey& k : keyboard.pressed) {
            m.shift = m.shift || k.key == PcKey::left_shift || k.key == PcKey::right_shift;
            m.ctrl = m.ctrl || k.key == PcKey::left_ctrl || k.key == PcKey::right_ctrl;
            m.alt = m.alt || k.key == PcKey::left_alt;
        }
        out.push_back(text_reported_action(h.key, h.base, KeyMotion::release, m));
        keyboard.pressed.pop_back();
    }
}

int flag_bit(std::size_t place) {
    return 1 << place;
}

// A table of the script's codes as a JSON object: each row's name and its code.
template <typename Rows, typename Code>
std::string json_codes(const Rows& rows, Code code) {
    std::string json = "{";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) json += ',';
        json += '"' + std::string(rows[i].name) + "\":" + std::to_string(code(i));
    }
    return json + "}";
}

}  // namespace

std::string browser_key_codes() {
    return "{\"types\":" + json_codes(browser_key_types, [](std::size_t i) { return i; }) +
           ",\"flags\":" + json_codes(browser_key_flags, flag_bit) + "}";
}

// A type with no row is the page losing the keyboard: nothing stays held by it.
BrowserKeyInput browser_key_input(int type, int flags) {
    BrowserKeyInput input;
    input.type = type >= 0 && static_cast<std::size_t>(type) < browser_key_types.size()
                     ? browser_key_types[static_cast<std::size_t>(type)].type
                     : BrowserKeyInput::Type::focus_lost;
    for (std::size_t i = 0; i < browser_key_flags.size(); ++i) {
        input.*browser_key_flags[i].field = (flags & flag_bit(i)) != 0;
    }
    return input;
}

PcKey pc_key_of_code(std::string_view code, bool keypad_digits) {
    if (letter_or_digit(code) != 0) return PcKey::character;
    if (const int n = function_key_number(code)) {
        return static_cast<PcKey>(static_cast<int>(PcKey::f1) + n - 1);
    }
    if (const CodeKey* k = code_key(code)) {
        return keypad_digits ? k->key : keypad_key_without_num_lock(k->key);
    }
    return PcKey::other;
}

bool take_browser_key(BrowserKeyboard& keyboard, const BrowserKeyInput& input,
                      std::vector<PcKeyAction>& out) {
    switch (input.type) {
        case BrowserKeyInput::Type::key_down:
            return key_down(keyboard, input, out);
        case BrowserKeyInput::Type::key_up:
            key_up(keyboard, input, out);
            break;
        case BrowserKeyInput::Type::focus_lost:
            release_all(keyboard, out);
            break;
    }
    return true;
}

void deliver_key_actions(BrowserKeyboard& keyboard, const std::vector<PcKeyAction>& actions,
                         std::vector<KeyOutput>& out) {
    std::vector<PcKeyAction> ready;
    for (const PcKeyAction& a : actions) hold_key_action(keyboard.shortcut_hold, a, ready);
    for (const PcKeyAction& a : ready) pc_key_outputs(a, out);
}

bool browser_key_outputs(BrowserKeyboard& keyboard, const BrowserKeyInput& input,
                         std::vector<KeyOutput>& out) {
    if (input.type == BrowserKeyInput::Type::focus_lost) hold_focus_lost(keyboard.shortcut_hold);
    std::vector<PcKeyAction> actions;
    const bool taken = take_browser_key(keyboard, input, actions);
    deliver_key_actions(keyboard, actions, out);
    return taken;
}

}  // namespace kax
