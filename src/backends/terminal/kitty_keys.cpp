#include "backends/terminal/kitty_keys.hpp"

#include <array>
#include <optional>

#include "backends/terminal/escape_params.hpp"
#include "backends/terminal/key_tables.hpp"

namespace kax {

namespace {

constexpr int event_press = 1;
constexpr int event_repeat = 2;
constexpr int event_release = 3;
constexpr std::size_t most_text_code_points = 16;

struct CodeKey {
    int code;
    PcKey key;
};

// clang-format off
// The protocol's codes for keys other than the plain characters.
constexpr std::array<CodeKey, 43> code_keys = {{
    {27, PcKey::escape},
    {13, PcKey::enter},
    {9, PcKey::tab},
    {127, PcKey::backspace},
    {kitty_caps_lock, PcKey::caps_lock},
    {kitty_scroll_lock, PcKey::scroll_lock},
    {kitty_num_lock, PcKey::num_lock},
    {kitty_print_screen, PcKey::print_screen},
    {kitty_pause, PcKey::pause},
    {kitty_keypad_0 + 0, PcKey::keypad_0},
    {kitty_keypad_0 + 1, PcKey::keypad_1},
    {kitty_keypad_0 + 2, PcKey::keypad_2},
    {kitty_keypad_0 + 3, PcKey::keypad_3},
    {kitty_keypad_0 + 4, PcKey::keypad_4},
    {kitty_keypad_0 + 5, PcKey::keypad_5},
    {kitty_keypad_0 + 6, PcKey::keypad_6},
    {kitty_keypad_0 + 7, PcKey::keypad_7},
    {kitty_keypad_0 + 8, PcKey::keypad_8},
    {kitty_keypad_0 + 9, PcKey::keypad_9},
    {57409, PcKey::keypad_point},
    {57410, PcKey::keypad_divide},
    {kitty_keypad_multiply, PcKey::keypad_multiply},
    {57412, PcKey::keypad_minus},
    {57413, PcKey::keypad_plus},
    {kitty_keypad_enter, PcKey::keypad_enter},
    {57415, PcKey::keypad_equal},
    {57416, PcKey::keypad_comma},
    {57417, PcKey::left},  // the keypad's keys without Num Lock
    {57418, PcKey::right},
    {57419, PcKey::up},
    {57420, PcKey::down},
    {57421, PcKey::page_up},
    {57422, PcKey::page_down},
    {57423, PcKey::home},
    {57424, PcKey::end},
    {57425, PcKey::ins},
    {57426, PcKey::del},
    {kitty_left_shift, PcKey::left_shift},
    {kitty_left_ctrl, PcKey::left_ctrl},
    {kitty_left_alt, PcKey::left_alt},
    {kitty_right_shift, PcKey::right_shift},
    {kitty_right_ctrl, PcKey::right_ctrl},
    {kitty_right_alt, PcKey::right_alt},
}};
// clang-format on

// The key of a 'u' code: a functional key, or a character key named by its character.
PcKey key_of_code(int code) {
    for (const CodeKey& k : code_keys) {
        if (k.code == code) return k.key;
    }
    constexpr int private_use_first = 0xE000;
    constexpr int private_use_last = 0xF8FF;
    const bool private_use = code >= private_use_first && code <= private_use_last;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code >= ' ' && !private_use && !surrogate) return PcKey::character;
    return PcKey::other;  // F13 and up, media keys, Hyper, Meta, ...
}

bool ctrl_held(const ModifierKeysDown& h) {
    return h.left_ctrl || h.right_ctrl;
}
bool alt_held(const ModifierKeysDown& h) {
    return h.left_alt || h.right_alt;
}

// An ordinary key's modifier bits are reliable: they put right what a lost release of a
// modifier key (focus moved away meanwhile) left wrong.
void follow_bits(ModifierKeysDown& h, const PcModifiers& m) {
    if (!m.shift) h.left_shift = h.right_shift = false;
    if (!m.ctrl) h.left_ctrl = h.right_ctrl = false;
    if (!m.alt) h.left_alt = h.right_alt = false;
    if (m.shift && !h.left_shift && !h.right_shift) h.left_shift = true;
    if (m.ctrl && !ctrl_held(h)) h.left_ctrl = true;
    if (m.alt && !alt_held(h)) h.left_alt = true;
}

// Which flag of the held modifiers a modifier key is; none for every other key.
bool* modifier_flag(ModifierKeysDown& h, PcKey key) {
    switch (key) {
        case PcKey::left_shift:
            return &h.left_shift;
        case PcKey::right_shift:
            return &h.right_shift;
        case PcKey::left_ctrl:
            return &h.left_ctrl;
        case PcKey::right_ctrl:
            return &h.right_ctrl;
        case PcKey::left_alt:
            return &h.left_alt;
        case PcKey::right_alt:
            return &h.right_alt;
        default:
            return nullptr;
    }
}

std::optional<PcKeyAction> action_of(std::string_view body) {
    const char final_byte = body.back();
    const std::string_view parameters = body.substr(0, body.size() - 1);
    // Private markers and intermediates: replies to queries, never keys.
    for (const char c : parameters) {
        if (!(c >= '0' && c <= '9') && c != ';' && c != ':') return std::nullopt;
    }
    const EscapeParams p = read_escape_params(parameters);
    PcKeyAction a;
    a.held = modifiers_of_parameter(escape_number(p, 1).value_or(1));
    const int event = escape_number(p, 1, 1).value_or(event_press);
    if (event != event_press && event != event_repeat && event != event_release) {
        return std::nullopt;
    }
    a.motion = event == event_release  ? KeyMotion::release
               : event == event_repeat ? KeyMotion::repeat
                                       : KeyMotion::press;
    const std::optional<int> number = escape_number(p, 0);
    if (final_byte == 'u') {
        if (!number || *number == 0) return std::nullopt;
        a.key = key_of_code(*number);
        if (a.key == PcKey::character) {
            a.base = static_cast<char32_t>(*number);
            // The alternate keys: the shifted key comes with a press that has Shift held.
            if (const std::optional<int> shifted = escape_number(p, 0, 1); shifted > 0) {
                a.shifted = static_cast<char32_t>(*shifted);
            }
        }
        if (p.fields.size() > 2) {
            for (const std::optional<int>& cp : p.fields[2]) {
                if (cp && a.text.size() < most_text_code_points)
                    a.text.push_back(static_cast<char32_t>(*cp));
            }
        }
    } else if (final_byte == '~') {
        const std::optional<PcKey> key = key_of_tilde(number.value_or(0));
        if (!key) return std::nullopt;
        a.key = *key;
    } else if (final_byte == back_tab_final) {
        make_back_tab(a);  // from before the push
    } else if (final_byte == 'E') {
        a.key = PcKey::keypad_centre;  // the keypad's middle key without Num Lock
    } else if (const std::optional<PcKey> key = key_of_final(final_byte)) {
        a.key = *key;
    } else {
        return std::nullopt;
    }
    return a;
}

}  // namespace

std::optional<PcKeyAction> decode_kitty_csi(ModifierKeysDown& held, std::string_view body) {
    if (body.empty()) return std::nullopt;
    std::optional<PcKeyAction> found = action_of(body);
    if (!found) return std::nullopt;
    PcKeyAction& a = *found;
    if (bool* flag = modifier_flag(held, a.key)) {
        // Ctrl and Alt as they stood before this event; the bits of a modifier key's own
        // event differ between terminals.
        a.held.ctrl = ctrl_held(held);
        a.held.alt = alt_held(held);
        *flag = a.motion != KeyMotion::release;
    } else if (a.key == PcKey::pause) {
        a.held.ctrl = a.held.ctrl || ctrl_held(held);
        a.held.alt = a.held.alt || alt_held(held);
    } else {
        follow_bits(held, a.held);
    }
    return found;
}

}  // namespace kax
