#include "platform/pc_keyboard.hpp"

#include <iterator>

#include "text/cp437.hpp"

namespace kax {

namespace {

enum class Kind : uint8_t {
    typing,  // types its text, or its character: the base, or the row's own on the keypad
    fixed,   // a control character of its own: Enter, Tab, Backspace, Esc
    named,   // no character: the keystroke names the key
    silent,  // events only, never a keystroke (PrtSc alone, the shift and lock keys)
    pause,   // the keyboard sends Ctrl+Num Lock, or Ctrl+Break with Ctrl
};

struct KeyRow {
    PcKey key;
    Key event_key;  // the key of its events; for PcKey::character it follows the base
    Kind kind;
    uint8_t character = 0;  // for fixed keys and the keypad
};

// clang-format off
// Every physical key, in the order of PcKey.
constexpr KeyRow key_rows[] = {
    {PcKey::character,       Key::other,       Kind::typing},
    {PcKey::enter,           Key::enter,       Kind::fixed, 13},
    {PcKey::tab,             Key::tab,         Kind::fixed, 9},
    {PcKey::backspace,       Key::backspace,   Kind::fixed, 8},
    {PcKey::escape,          Key::escape,      Kind::fixed, 27},
    {PcKey::ins,             Key::ins,         Kind::named},
    {PcKey::del,             Key::del,         Kind::named},
    {PcKey::home,            Key::home,        Kind::named},
    {PcKey::end,             Key::end,         Kind::named},
    {PcKey::page_up,         Key::page_up,     Kind::named},
    {PcKey::page_down,       Key::page_down,   Kind::named},
    {PcKey::up,              Key::up,          Kind::named},
    {PcKey::down,            Key::down,        Kind::named},
    {PcKey::left,            Key::left,        Kind::named},
    {PcKey::right,           Key::right,       Kind::named},
    {PcKey::f1,              Key::f1,          Kind::named},
    {PcKey::f2,              Key::f2,          Kind::named},
    {PcKey::f3,              Key::f3,          Kind::named},
    {PcKey::f4,              Key::f4,          Kind::named},
    {PcKey::f5,              Key::f5,          Kind::named},
    {PcKey::f6,              Key::f6,          Kind::named},
    {PcKey::f7,              Key::f7,          Kind::named},
    {PcKey::f8,              Key::f8,          Kind::named},
    {PcKey::f9,              Key::f9,          Kind::named},
    {PcKey::f10,             Key::f10,         Kind::named},
    {PcKey::f11,             Key::f11,         Kind::named},
    {PcKey::f12,             Key::f12,         Kind::named},
    {PcKey::left_shift,      Key::left_shift,  Kind::silent},
    {PcKey::right_shift,     Key::right_shift, Kind::silent},
    {PcKey::left_ctrl,       Key::ctrl,        Kind::silent},
    {PcKey::right_ctrl,      Key::other,       Kind::silent},  // a prefixed key: ends a pause
    {PcKey::left_alt,        Key::alt,         Kind::silent},
    {PcKey::right_alt,       Key::other,       Kind::silent},  // likewise
    {PcKey::caps_lock,       Key::caps_lock,   Kind::silent},
    {PcKey::num_lock,        Key::num_lock,    Kind::silent},
    {PcKey::scroll_lock,     Key::scroll_lock, Kind::silent},
    {PcKey::print_screen,    Key::prtsc,       Kind::silent},
    {PcKey::pause,           Key::num_lock,    Kind::pause},
    {PcKey::keypad_0,        Key::other,       Kind::typing, '0'},
    {PcKey::keypad_1,        Key::other,       Kind::typing, '1'},
    {PcKey::keypad_2,        Key::other,       Kind::typing, '2'},
    {PcKey::keypad_3,        Key::other,       Kind::typing, '3'},
    {PcKey::keypad_4,        Key::other,       Kind::typing, '4'},
    {PcKey::keypad_5,        Key::other,       Kind::typing, '5'},
    {PcKey::keypad_6,        Key::other,       Kind::typing, '6'},
    {PcKey::keypad_7,        Key::other,       Kind::typing, '7'},
    {PcKey::keypad_8,        Key::other,       Kind::typing, '8'},
    {PcKey::keypad_9,        Key::other,       Kind::typing, '9'},
    {PcKey::keypad_point,    Key::other,       Kind::typing, '.'},
    {PcKey::keypad_divide,   Key::other,       Kind::typing, '/'},
    {PcKey::keypad_multiply, Key::prtsc,       Kind::typing, '*'},  // one key with PrtSc
    {PcKey::keypad_minus,    Key::other,       Kind::typing, '-'},
    {PcKey::keypad_plus,     Key::other,       Kind::typing, '+'},
    {PcKey::keypad_enter,    Key::enter,       Kind::fixed, 13},
    {PcKey::keypad_equal,    Key::other,       Kind::typing, '='},
    {PcKey::keypad_comma,    Key::other,       Kind::typing, ','},
    {PcKey::keypad_centre,   Key::other,       Kind::silent},
    {PcKey::other,           Key::other,       Kind::silent},
};
// clang-format on

constexpr bool rows_in_key_order() {
    for (std::size_t i = 0; i < std::size(key_rows); ++i) {
        if (static_cast<std::size_t>(key_rows[i].key) != i) return false;
    }
    return std::size(key_rows) == static_cast<std::size_t>(PcKey::other) + 1;
}
static_assert(rows_in_key_order(), "key_rows lists every PcKey in order");

const KeyRow& row_of(PcKey key) {
    return key_rows[static_cast<std::size_t>(key)];
}

// Ctrl with a key of the main block other than a letter: the control character it types.
struct CtrlKey {
    char32_t base;
    uint8_t character;
};
constexpr CtrlKey ctrl_keys[] = {{'[', 27}, {'\\', 28}, {']', 29}, {'6', 30}, {'-', 31}};

constexpr uint8_t last_letter_control = 26;   // Ctrl+A-Z are 1-26
constexpr uint8_t line_feed = 10;             // Ctrl+Enter
constexpr char32_t delete_character = 0x7F;   // what most terminals send for Backspace
constexpr char32_t no_character_digit = '2';  // Ctrl+2 names its key; terminals send 0

// The letters with both cases in code page 437, past A-Z.
struct LetterCase {
    char32_t lower, upper;
};
constexpr LetterCase national_letters[] = {
    {U'ä', U'Ä'}, {U'å', U'Å'}, {U'ö', U'Ö'}, {U'æ', U'Æ'},
    {U'é', U'É'}, {U'ü', U'Ü'}, {U'ç', U'Ç'}, {U'ñ', U'Ñ'},
};

std::optional<char32_t> upper_case_of(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    for (const LetterCase& l : national_letters) {
        if (l.lower == c) return l.upper;
    }
    return std::nullopt;
}

// The key a character belongs to, as a keystroke names it.
Key key_of_character(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Key::letter;
    if (c >= '0' && c <= '9') return Key::digit;
    if (c == ' ') return Key::space;
    return Key::other;
}

Key event_key_of(const PcKeyAction& a) {
    const KeyRow& row = row_of(a.key);
    if (a.key == PcKey::character) return key_of_character(a.base);
    if (row.kind == Kind::pause) return a.held.ctrl ? Key::scroll_lock : Key::num_lock;
    return row.event_key;
}

Keystroke named_keystroke(Key key, const PcModifiers& m) {
    return Keystroke{0, key, m.shift, m.ctrl, m.alt};
}

Keystroke control_keystroke(uint8_t character) {
    const Key key = character <= last_letter_control ? Key::letter : Key::other;
    return Keystroke{character, key, false, true};
}

// A typed character names its key the same way whichever source it came from: the key
// from the character, Shift for a capital letter.
Keystroke typed_keystroke(uint8_t character) {
    return Keystroke{character, key_of_character(character), character >= 'A' && character <= 'Z'};
}

// The code page 437 byte of a typed character; control glyphs would act as control keys.
std::optional<uint8_t> typed_byte(char32_t c) {
    const std::optional<uint8_t> byte = unicode_to_cp437(c);
    if (!byte || *byte < 0x20) return std::nullopt;
    return byte;
}

// Ctrl with a key of the main block.
std::optional<Keystroke> ctrl_keystroke(char32_t base, const PcModifiers& m) {
    if (base >= 'a' && base <= 'z') return control_keystroke(static_cast<uint8_t>(base - 'a' + 1));
    if (base == no_character_digit) return named_keystroke(Key::digit, m);
    for (const CtrlKey& k : ctrl_keys) {
        if (k.base == base) return control_keystroke(k.character);
    }
    return std::nullopt;
}

// Without text from the layout: a letter in the case Shift and Caps Lock give it; another
// key with Shift its shifted character where the source knows it (it is the layout's).
std::optional<uint8_t> base_byte(const PcKeyAction& a) {
    const PcModifiers& m = a.held;
    if (const std::optional<char32_t> upper = upper_case_of(a.base)) {
        return typed_byte(m.shift != m.caps_lock ? *upper : a.base);
    }
    if (!m.shift) return typed_byte(a.base);
    if (a.shifted != 0) return typed_byte(a.shifted);
    return std::nullopt;
}

std::optional<Keystroke> typing_keystroke(const PcKeyAction& a, const KeyRow& row, Key key) {
    const PcModifiers& m = a.held;
    if (m.alt) return named_keystroke(key, m);
    if (m.ctrl) return a.key == PcKey::character ? ctrl_keystroke(a.base, m) : std::nullopt;
    std::optional<uint8_t> byte;
    if (!a.text.empty()) {
        byte = typed_byte(a.text.front());
    } else if (a.text_reported) {
        return std::nullopt;
    } else if (row.character != 0) {
        byte = row.character;
    } else {
        byte = base_byte(a);
    }
    if (!byte) return std::nullopt;
    return typed_keystroke(*byte);
}

std::optional<Keystroke> fixed_keystroke(const KeyRow& row, const PcModifiers& m) {
    if (m.alt) return named_keystroke(row.event_key, m);
    if (row.event_key == Key::tab && (m.shift || m.ctrl)) return named_keystroke(Key::tab, m);
    if (row.event_key == Key::enter && m.ctrl) return Keystroke{line_feed, Key::enter, false, true};
    return Keystroke{row.character, row.event_key};
}

PcKeyAction press_of(PcKey key, char32_t base = 0) {
    PcKeyAction a;
    a.key = key;
    a.base = base;
    return a;
}

PcKeyAction ctrl_press(char32_t base) {
    PcKeyAction a = press_of(PcKey::character, base);
    a.held.ctrl = true;
    return a;
}

// Pause arrives with Ctrl held, as the keyboard sends it.
KeyEvent key_event_of(const PcKeyAction& a) {
    const bool ctrl = a.held.ctrl || row_of(a.key).kind == Kind::pause;
    return KeyEvent{event_key_of(a), a.motion == KeyMotion::release, ctrl, a.held.alt};
}

std::optional<Keystroke> keystroke_of(const PcKeyAction& a) {
    if (a.motion == KeyMotion::release) return std::nullopt;
    const KeyRow& row = row_of(a.key);
    const Key key = event_key_of(a);
    // PrtSc (and keypad '*', the same key) with Ctrl is the printer-echo keystroke.
    if (key == Key::prtsc && a.held.ctrl) return named_keystroke(Key::prtsc, a.held);
    switch (row.kind) {
        case Kind::typing:
            return typing_keystroke(a, row, key);
        case Kind::fixed:
            return fixed_keystroke(row, a.held);
        case Kind::named:
            return named_keystroke(key, a.held);
        case Kind::silent:
        case Kind::pause:
            break;
    }
    return std::nullopt;
}

}  // namespace

void pc_key_outputs(const PcKeyAction& a, std::vector<KeyOutput>& out) {
    if (a.key == PcKey::other) return;
    const Kind kind = row_of(a.key).kind;
    if (kind == Kind::pause && a.motion != KeyMotion::press) return;
    out.push_back({key_event_of(a), keystroke_of(a)});
    // A press that types several characters (a composed sequence): the rest as presses of
    // their own, in order.
    if (kind != Kind::typing || a.motion == KeyMotion::release || a.held.ctrl || a.held.alt) return;
    for (std::size_t i = 1; i < a.text.size(); ++i) {
        const std::optional<uint8_t> byte = typed_byte(a.text[i]);
        out.push_back({KeyEvent{Key::other, false, false, false},
                       byte ? std::optional(typed_keystroke(*byte)) : std::nullopt});
    }
}

PcKey keypad_key_without_num_lock(PcKey digit) {
    // clang-format off
    constexpr PcKey beneath[] = {
        PcKey::ins,  PcKey::end,           PcKey::down,  PcKey::page_down,
        PcKey::left, PcKey::keypad_centre, PcKey::right, PcKey::home,
        PcKey::up,   PcKey::page_up,
    };
    // clang-format on
    static_assert(std::size(beneath) == 10);
    if (digit == PcKey::keypad_point) return PcKey::del;
    if (digit < PcKey::keypad_0 || digit > PcKey::keypad_9) return digit;
    return beneath[static_cast<int>(digit) - static_cast<int>(PcKey::keypad_0)];
}

PcKeyAction text_reported_action(PcKey key, char32_t base, KeyMotion motion,
                                 const PcModifiers& held) {
    PcKeyAction a;
    a.key = key;
    a.base = key == PcKey::character ? base : 0;
    a.motion = motion;
    a.held = held;
    a.text_reported = true;
    return a;
}

PcKeyAction pc_character_action(char32_t c) {
    for (const KeyRow& row : key_rows) {
        if (row.kind == Kind::fixed && row.character == c) return press_of(row.key);
    }
    if (c == delete_character) return press_of(PcKey::backspace);
    if (c == 0) return ctrl_press(no_character_digit);
    if (c <= last_letter_control) return ctrl_press('a' + c - 1);
    for (const CtrlKey& k : ctrl_keys) {
        if (k.character == c) return ctrl_press(k.base);
    }
    PcKeyAction a = press_of(PcKey::character, c);
    a.text = std::u32string(1, c);
    if (c >= 'A' && c <= 'Z') {
        a.base = c - 'A' + 'a';
        a.held.shift = true;
    }
    return a;
}

}  // namespace kax
