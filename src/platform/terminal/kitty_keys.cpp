#include "platform/terminal/kitty_keys.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/terminal/key_tables.hpp"
#include "text/cp437.hpp"

namespace kax {

namespace {

constexpr int event_press = 1;
constexpr int event_repeat = 2;
constexpr int event_release = 3;
constexpr int largest_number = 0x10FFFF;  // longer numbers saturate instead of overflowing
constexpr std::size_t most_text_code_points = 16;

enum class Kind : uint8_t {
    named,      // no character: the keystroke names the key
    character,  // types its text (without text: its own code, or the keypad's character)
    fixed,      // a control character of its own: Enter, Tab, Backspace, Esc
    silent,     // key events only, never a keystroke
    modifier,   // Shift, Ctrl, Alt: tracked from their own events
    pause,      // Pause, and Break with Ctrl
};

struct KeyInfo {
    Key key = Key::other;
    Kind kind = Kind::silent;
    uint8_t character = 0;
};

struct CodeKey {
    int code;
    KeyInfo info;
};

// Codes other than the plain characters.
constexpr std::array<CodeKey, 39> code_keys = {{
    {27, {Key::escape, Kind::fixed, 27}},
    {13, {Key::enter, Kind::fixed, 13}},
    {9, {Key::tab, Kind::fixed, 9}},
    {127, {Key::backspace, Kind::fixed, 8}},
    {kitty_caps_lock, {Key::caps_lock, Kind::silent}},
    {kitty_scroll_lock, {Key::scroll_lock, Kind::silent}},
    {kitty_num_lock, {Key::num_lock, Kind::silent}},
    {kitty_print_screen, {Key::prtsc, Kind::silent}},
    {kitty_pause, {Key::other, Kind::pause}},
    {kitty_keypad_0 + 0, {Key::other, Kind::character, '0'}},
    {kitty_keypad_0 + 1, {Key::other, Kind::character, '1'}},
    {kitty_keypad_0 + 2, {Key::other, Kind::character, '2'}},
    {kitty_keypad_0 + 3, {Key::other, Kind::character, '3'}},
    {kitty_keypad_0 + 4, {Key::other, Kind::character, '4'}},
    {kitty_keypad_0 + 5, {Key::other, Kind::character, '5'}},
    {kitty_keypad_0 + 6, {Key::other, Kind::character, '6'}},
    {kitty_keypad_0 + 7, {Key::other, Kind::character, '7'}},
    {kitty_keypad_0 + 8, {Key::other, Kind::character, '8'}},
    {kitty_keypad_0 + 9, {Key::other, Kind::character, '9'}},
    {57409, {Key::other, Kind::character, '.'}},
    {57410, {Key::other, Kind::character, '/'}},
    {kitty_keypad_multiply, {Key::prtsc, Kind::character, '*'}},  // one key with PrtSc
    {57412, {Key::other, Kind::character, '-'}},
    {57413, {Key::other, Kind::character, '+'}},
    {kitty_keypad_enter, {Key::enter, Kind::fixed, 13}},
    {57415, {Key::other, Kind::character, '='}},
    {57416, {Key::other, Kind::character, ','}},
    {57417, {Key::left, Kind::named}},
    {57418, {Key::right, Kind::named}},
    {57419, {Key::up, Kind::named}},
    {57420, {Key::down, Kind::named}},
    {57421, {Key::page_up, Kind::named}},
    {57422, {Key::page_down, Kind::named}},
    {57423, {Key::home, Kind::named}},
    {57424, {Key::end, Kind::named}},
    {57425, {Key::ins, Kind::named}},
    {57426, {Key::del, Kind::named}},
    {kitty_left_shift, {Key::left_shift, Kind::modifier}},
    {kitty_right_shift, {Key::right_shift, Kind::modifier}},
}};

// Ctrl and Alt have one key each in the PC's own set; the right-hand ones arrive as other
// keys (they end a pause) but still hold Ctrl or Alt down.
constexpr std::array<CodeKey, 4> ctrl_alt_keys = {{
    {kitty_left_ctrl, {Key::ctrl, Kind::modifier}},
    {kitty_right_ctrl, {Key::other, Kind::modifier}},
    {kitty_left_alt, {Key::alt, Kind::modifier}},
    {kitty_right_alt, {Key::other, Kind::modifier}},
}};

// Ctrl with a punctuation or digit key that gives a control character.
struct CtrlCharacter {
    int code;
    uint8_t character;
};
constexpr std::array<CtrlCharacter, 5> ctrl_characters = {{
    {'[', 27},
    {'\\', 28},
    {']', 29},
    {'6', 30},
    {'-', 31},
}};

KeyInfo info_of_code(int code) {
    for (const CodeKey& k : code_keys) {
        if (k.code == code) return k.info;
    }
    for (const CodeKey& k : ctrl_alt_keys) {
        if (k.code == code) return k.info;
    }
    if (code >= 'a' && code <= 'z') return {Key::letter, Kind::character};
    if (code >= '0' && code <= '9') return {Key::digit, Kind::character};
    if (code == ' ') return {Key::space, Kind::character};
    constexpr int private_use_first = 0xE000;
    constexpr int private_use_last = 0xF8FF;
    const bool private_use = code >= private_use_first && code <= private_use_last;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code > ' ' && !private_use && !surrogate) return {Key::other, Kind::character};
    return {Key::other, Kind::silent};  // F13 and up, media keys, Super, Hyper, Meta, ...
}

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

Modifiers modifiers_of(int parameter) {
    const int bits = parameter > 0 ? parameter - 1 : 0;
    return {(bits & modifier_shift) != 0, (bits & modifier_alt) != 0, (bits & modifier_ctrl) != 0};
}

// The fields of a sequence: numbers separated by ':' within fields separated by ';'.
// A number left empty is absent.
using Field = std::vector<std::optional<int>>;

std::vector<Field> fields_of(std::string_view parameters) {
    std::vector<Field> fields(1, Field(1));
    for (const char c : parameters) {
        if (c == ';') {
            fields.emplace_back(1);
        } else if (c == ':') {
            fields.back().emplace_back();
        } else if (c >= '0' && c <= '9') {
            std::optional<int>& n = fields.back().back();
            n = std::min(largest_number, n.value_or(0) * 10 + (c - '0'));
        }
    }
    return fields;
}

std::optional<int> number_at(const std::vector<Field>& fields, std::size_t field, std::size_t sub) {
    if (field >= fields.size() || sub >= fields[field].size()) return std::nullopt;
    return fields[field][sub];
}

bool ctrl_held(const ModifiersHeld& h) {
    return h.left_ctrl || h.right_ctrl;
}
bool alt_held(const ModifiersHeld& h) {
    return h.left_alt || h.right_alt;
}

// An ordinary key's modifier bits are reliable: they put right what a lost release of a
// modifier key (focus moved away meanwhile) left wrong.
void follow_bits(ModifiersHeld& h, Modifiers m) {
    if (!m.shift) h.left_shift = h.right_shift = false;
    if (!m.ctrl) h.left_ctrl = h.right_ctrl = false;
    if (!m.alt) h.left_alt = h.right_alt = false;
    if (m.shift && !h.left_shift && !h.right_shift) h.left_shift = true;
    if (m.ctrl && !ctrl_held(h)) h.left_ctrl = true;
    if (m.alt && !alt_held(h)) h.left_alt = true;
}

void note_modifier(ModifiersHeld& h, int code, bool down) {
    switch (code) {
        case kitty_left_shift:
            h.left_shift = down;
            break;
        case kitty_right_shift:
            h.right_shift = down;
            break;
        case kitty_left_ctrl:
            h.left_ctrl = down;
            break;
        case kitty_right_ctrl:
            h.right_ctrl = down;
            break;
        case kitty_left_alt:
            h.left_alt = down;
            break;
        case kitty_right_alt:
            h.right_alt = down;
            break;
        default:
            break;
    }
}

Keystroke named_stroke(Key key, Modifiers m) {
    return Keystroke{0, key, m.shift, m.ctrl, m.alt};
}

// A character a key types; control glyphs would act as control keys and are dropped.
std::optional<uint8_t> cp437_character(char32_t code_point) {
    const std::optional<uint8_t> byte = unicode_to_cp437(code_point);
    if (!byte || *byte < 0x20) return std::nullopt;
    return byte;
}

// Keystrokes name a typed character the way legacy input does, so the queue holds the same
// whichever way the key came: its key from the character, Shift for a capital letter.
Keystroke typed_stroke(uint8_t character) {
    Key key = Key::other;
    if (character >= '0' && character <= '9') key = Key::digit;
    if ((character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z'))
        key = Key::letter;
    if (character == ' ') key = Key::space;
    return Keystroke{character, key, character >= 'A' && character <= 'Z'};
}

Keystroke control_stroke(uint8_t character) {
    constexpr uint8_t last_letter_control = 26;
    const Key key = character <= last_letter_control ? Key::letter : Key::other;
    return Keystroke{character, key, false, true};
}

// The keystroke of a character key's press.
std::optional<Keystroke> character_stroke(const KeyInfo& info, int code, Modifiers m,
                                          const std::vector<char32_t>& text) {
    if (m.alt) return named_stroke(info.key, m);
    if (m.ctrl) {
        if (info.key == Key::letter) return control_stroke(static_cast<uint8_t>(code - 'a' + 1));
        if (code == '2') return named_stroke(Key::digit, m);  // Ctrl+2: no character
        for (const CtrlCharacter& c : ctrl_characters) {
            if (c.code == code) return control_stroke(c.character);
        }
        return std::nullopt;
    }
    std::optional<uint8_t> character;
    if (!text.empty()) {
        character = cp437_character(text.front());
    } else if (info.character != 0) {
        character = info.character;
    } else if (info.key == Key::letter) {
        character = static_cast<uint8_t>(m.shift ? code - 'a' + 'A' : code);
    } else if (!m.shift) {
        character = cp437_character(static_cast<char32_t>(code));
    }
    if (!character) return std::nullopt;
    return typed_stroke(*character);
}

std::optional<Keystroke> fixed_stroke(const KeyInfo& info, Modifiers m) {
    if (m.alt) return named_stroke(info.key, m);
    if (info.key == Key::tab && (m.shift || m.ctrl)) return named_stroke(info.key, m);
    constexpr uint8_t line_feed = 10;
    if (info.key == Key::enter && m.ctrl) return Keystroke{line_feed, Key::enter, false, true};
    return Keystroke{info.character, info.key};
}

struct Sequence {
    KeyInfo info;
    int code = 0;  // for 'u': the key's code; 0 otherwise
    Modifiers modifiers;
    int event = event_press;
    std::vector<char32_t> text;
};

std::optional<Sequence> sequence_of(std::string_view body) {
    const char final_byte = body.back();
    const std::string_view parameters = body.substr(0, body.size() - 1);
    // Private markers and intermediates: replies to queries, never keys.
    for (const char c : parameters) {
        if (!(c >= '0' && c <= '9') && c != ';' && c != ':') return std::nullopt;
    }
    const std::vector<Field> fields = fields_of(parameters);
    Sequence s;
    s.modifiers = modifiers_of(number_at(fields, 1, 0).value_or(1));
    s.event = number_at(fields, 1, 1).value_or(event_press);
    const std::optional<int> number = number_at(fields, 0, 0);
    if (final_byte == 'u') {
        if (!number || *number == 0) return std::nullopt;
        s.code = *number;
        s.info = info_of_code(s.code);
        if (fields.size() > 2) {
            for (const std::optional<int>& cp : fields[2]) {
                if (cp && s.text.size() < most_text_code_points)
                    s.text.push_back(static_cast<char32_t>(*cp));
            }
        }
    } else if (final_byte == '~') {
        const std::optional<Key> key = key_of_tilde(number.value_or(0));
        if (!key) return std::nullopt;
        s.info = {*key, Kind::named};
    } else if (final_byte == 'Z') {
        s.info = {Key::tab, Kind::named};
        s.modifiers.shift = true;  // Shift+Tab from before the push
    } else if (final_byte == 'E') {
        s.info = {Key::other, Kind::silent};  // the keypad's middle key without Num Lock
    } else if (const std::optional<Key> key = key_of_final(final_byte)) {
        s.info = {*key, Kind::named};
    } else {
        return std::nullopt;
    }
    if (s.event != event_press && s.event != event_repeat && s.event != event_release) {
        return std::nullopt;
    }
    return s;
}

}  // namespace

void decode_kitty_csi(ModifiersHeld& held, std::string_view body, std::vector<DecodedKey>& out) {
    if (body.empty()) return;
    const std::optional<Sequence> found = sequence_of(body);
    if (!found) return;
    const Sequence& s = *found;
    const bool release = s.event == event_release;
    const Modifiers m = s.modifiers;

    switch (s.info.kind) {
        case Kind::modifier: {
            // Ctrl and Alt as they stood before this event; the bits of a modifier key's own
            // event differ between terminals.
            out.push_back({KeyEvent{s.info.key, release, ctrl_held(held), alt_held(held)}, {}});
            note_modifier(held, s.code, !release);
            return;
        }
        case Kind::pause: {
            // Pause is the keyboard's Ctrl+Num Lock; with Ctrl it is Break, on Scroll Lock.
            // The PC sends the whole key at its press: repeats and releases add nothing.
            if (s.event != event_press) return;
            const bool ctrl = m.ctrl || ctrl_held(held);
            const Key key = ctrl ? Key::scroll_lock : Key::num_lock;
            out.push_back({KeyEvent{key, false, true, m.alt || alt_held(held)}, {}});
            return;
        }
        default:
            break;
    }
    follow_bits(held, m);
    const KeyEvent event{s.info.key, release, m.ctrl, m.alt};
    if (release) {
        out.push_back({event, {}});
        return;
    }
    std::optional<Keystroke> stroke;
    switch (s.info.kind) {
        case Kind::named:
            stroke = named_stroke(s.info.key, m);
            break;
        case Kind::character:
            stroke = character_stroke(s.info, s.code, m, s.text);
            break;
        case Kind::fixed:
            stroke = fixed_stroke(s.info, m);
            break;
        default:
            break;
    }
    // PrtSc (and keypad '*', the same key) with Ctrl is the printer-echo keystroke; PrtSc
    // alone types nothing.
    if (s.info.key == Key::prtsc && m.ctrl) stroke = named_stroke(Key::prtsc, m);
    out.push_back({event, stroke});
    // A key that types several characters (a composed sequence): the rest as presses of
    // their own, in order.
    if (s.info.kind == Kind::character && !m.ctrl && !m.alt) {
        for (std::size_t i = 1; i < s.text.size(); ++i) {
            const std::optional<uint8_t> c = cp437_character(s.text[i]);
            out.push_back({KeyEvent{Key::other, false, false, false},
                           c ? std::optional(typed_stroke(*c)) : std::nullopt});
        }
    }
}

}  // namespace kax
