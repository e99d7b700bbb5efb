/*
 * Turns SDL's key, text and focus events into key actions with the state kept in a KeyPairing. A
 * key down is not sent at once but parked as pending, so that text events can add to it. The next
 * event that is not text, or a flush, sends it and notes the key as held. Releases are then made
 * from the held list, so they name the key as its press did. Modifiers are worked back to what
 * they were before each event.
 */
#include "backends/window/key_pairing.hpp"

#include <SDL_events.h>

#include <algorithm>
#include <array>

#include "text/utf8.hpp"

namespace kax {

namespace {

struct ScancodeKey {
    int scancode;
    PcKey key;
};

// clang-format off
// The physical keys SDL names by scancode, past the runs of letters, digits and F-keys.
constexpr std::array<ScancodeKey, 57> scancode_keys = {{
    {SDL_SCANCODE_RETURN,         PcKey::enter},
    {SDL_SCANCODE_ESCAPE,         PcKey::escape},
    {SDL_SCANCODE_BACKSPACE,      PcKey::backspace},
    {SDL_SCANCODE_TAB,            PcKey::tab},
    {SDL_SCANCODE_SPACE,          PcKey::character},
    {SDL_SCANCODE_MINUS,          PcKey::character},
    {SDL_SCANCODE_EQUALS,         PcKey::character},
    {SDL_SCANCODE_LEFTBRACKET,    PcKey::character},
    {SDL_SCANCODE_RIGHTBRACKET,   PcKey::character},
    {SDL_SCANCODE_BACKSLASH,      PcKey::character},
    {SDL_SCANCODE_NONUSHASH,      PcKey::character},
    {SDL_SCANCODE_SEMICOLON,      PcKey::character},
    {SDL_SCANCODE_APOSTROPHE,     PcKey::character},
    {SDL_SCANCODE_GRAVE,          PcKey::character},
    {SDL_SCANCODE_COMMA,          PcKey::character},
    {SDL_SCANCODE_PERIOD,         PcKey::character},
    {SDL_SCANCODE_SLASH,          PcKey::character},
    {SDL_SCANCODE_NONUSBACKSLASH, PcKey::character},  // < > on the Swedish keyboard
    {SDL_SCANCODE_CAPSLOCK,       PcKey::caps_lock},
    {SDL_SCANCODE_PRINTSCREEN,    PcKey::print_screen},
    {SDL_SCANCODE_SCROLLLOCK,     PcKey::scroll_lock},
    {SDL_SCANCODE_PAUSE,          PcKey::pause},
    {SDL_SCANCODE_INSERT,         PcKey::ins},
    {SDL_SCANCODE_HOME,           PcKey::home},
    {SDL_SCANCODE_PAGEUP,         PcKey::page_up},
    {SDL_SCANCODE_DELETE,         PcKey::del},
    {SDL_SCANCODE_END,            PcKey::end},
    {SDL_SCANCODE_PAGEDOWN,       PcKey::page_down},
    {SDL_SCANCODE_RIGHT,          PcKey::right},
    {SDL_SCANCODE_LEFT,           PcKey::left},
    {SDL_SCANCODE_DOWN,           PcKey::down},
    {SDL_SCANCODE_UP,             PcKey::up},
    {SDL_SCANCODE_NUMLOCKCLEAR,   PcKey::num_lock},
    {SDL_SCANCODE_KP_DIVIDE,      PcKey::keypad_divide},
    {SDL_SCANCODE_KP_MULTIPLY,    PcKey::keypad_multiply},
    {SDL_SCANCODE_KP_MINUS,       PcKey::keypad_minus},
    {SDL_SCANCODE_KP_PLUS,        PcKey::keypad_plus},
    {SDL_SCANCODE_KP_ENTER,       PcKey::keypad_enter},
    {SDL_SCANCODE_KP_EQUALS,      PcKey::keypad_equal},
    {SDL_SCANCODE_KP_COMMA,       PcKey::keypad_comma},
    {SDL_SCANCODE_KP_0,           PcKey::keypad_0},  // the digit keys with Num Lock
    {SDL_SCANCODE_KP_1,           PcKey::keypad_1},
    {SDL_SCANCODE_KP_2,           PcKey::keypad_2},
    {SDL_SCANCODE_KP_3,           PcKey::keypad_3},
    {SDL_SCANCODE_KP_4,           PcKey::keypad_4},
    {SDL_SCANCODE_KP_5,           PcKey::keypad_5},
    {SDL_SCANCODE_KP_6,           PcKey::keypad_6},
    {SDL_SCANCODE_KP_7,           PcKey::keypad_7},
    {SDL_SCANCODE_KP_8,           PcKey::keypad_8},
    {SDL_SCANCODE_KP_9,           PcKey::keypad_9},
    {SDL_SCANCODE_KP_PERIOD,      PcKey::keypad_point},
    {SDL_SCANCODE_LCTRL,          PcKey::left_ctrl},
    {SDL_SCANCODE_LSHIFT,         PcKey::left_shift},
    {SDL_SCANCODE_LALT,           PcKey::left_alt},
    {SDL_SCANCODE_RCTRL,          PcKey::right_ctrl},
    {SDL_SCANCODE_RSHIFT,         PcKey::right_shift},
    {SDL_SCANCODE_RALT,           PcKey::right_alt},
}};

// clang-format on

constexpr int function_keys = 12;

// The modifier bits a modifier key itself sets. SDL counts AltGr as KMOD_MODE on layouts
// that make right Alt the level-3 shift.
uint16_t own_modifier_bits(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
            return KMOD_LSHIFT;
        case SDL_SCANCODE_RSHIFT:
            return KMOD_RSHIFT;
        case SDL_SCANCODE_LCTRL:
            return KMOD_LCTRL;
        case SDL_SCANCODE_RCTRL:
            return KMOD_RCTRL;
        case SDL_SCANCODE_LALT:
            return KMOD_LALT;
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_MODE:
            // Both bits go together, since the layout decides which of them SDL sets for this key.
            return KMOD_RALT | KMOD_MODE;
        default:
            return 0;
    }
}

// Locks are kept apart from the held modifiers because a press flips them, whichever way they
// stood.
uint16_t own_lock_bit(int scancode) {
    switch (scancode) {
        case SDL_SCANCODE_CAPSLOCK:
            return KMOD_CAPS;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return KMOD_NUM;
        default:
            return 0;
    }
}

// SDL reports the modifiers with the event's own key already counted in (held, let go, or
// its lock turned); the PC reports them as they stood before it.
uint16_t modifiers_before(const SdlKeyInput& input) {
    // Pressing left Shift arrives with KMOD_LSHIFT set, which is cleared here; its release arrives
    // without the bit, which is put back. Pressing Caps Lock to turn it on arrives with KMOD_CAPS
    // set, and the exclusive or gives off. A repeat changes nothing, as the key was already down
    // before it.
    const auto own = own_modifier_bits(input.scancode);
    if (input.type == SdlKeyInput::Type::key_up) return input.modifiers | own;
    if (input.repeat) return input.modifiers;
    return static_cast<uint16_t>((input.modifiers & ~own) ^ own_lock_bit(input.scancode));
}

// Right Alt is AltGr: it picks the layout's third character of a key and is no Alt.
PcModifiers pc_modifiers(uint16_t bits) {
    return PcModifiers{(bits & KMOD_SHIFT) != 0, (bits & KMOD_CTRL) != 0, (bits & KMOD_LALT) != 0,
                       (bits & KMOD_CAPS) != 0};
}

// Shift reverses Num Lock on the keypad, but only in this direction: with Num Lock off, Shift does
// not bring the digits back.
bool keypad_digits(uint16_t bits) {
    return (bits & KMOD_NUM) != 0 && (bits & KMOD_SHIFT) == 0;
}

// A key's unshifted character in the user's layout: SDL's keycode, where it is one.
char32_t base_character(int keycode) {
    constexpr int last_code_point = 0x10FFFF;
    // SDL marks keys that have no character with bit 30, so F1 lies far above the last code point
    // and gives 0. Enter and Tab fall below the space and give 0 too, while 'a' gives 0x61.
    if (keycode < ' ' || keycode == SDLK_DELETE || keycode > last_code_point) return 0;
    return static_cast<char32_t>(keycode);
}

PcKeyAction action(PcKey key, char32_t base, KeyMotion motion, uint16_t held_bits) {
    return text_reported_action(key, base, motion, pc_modifiers(held_bits));
}

std::vector<HeldKey>::iterator find_held(KeyPairing& pairing, int scancode) {
    return std::find_if(pairing.held.begin(), pairing.held.end(),
                        [scancode](const HeldKey& h) { return h.scancode == scancode; });
}

// Sends the parked key down, if there is one. The key joins the held list here, before any later
// release is looked up, and the search keeps an auto-repeat from adding it a second time.
void send_pending(KeyPairing& pairing, std::vector<PcKeyAction>& out) {
    if (!pairing.pending) return;
    const PcKeyAction& a = *pairing.pending;
    if (find_held(pairing, pairing.pending_scancode) == pairing.held.end()) {
        pairing.held.push_back(HeldKey{pairing.pending_scancode, a.key, a.base});
    }
    // The move comes after the held entry has been made, because a refers to the same pending
    // action.
    out.push_back(std::move(*pairing.pending));
    pairing.pending.reset();
}

void key_down(KeyPairing& pairing, const SdlKeyInput& input) {
    const uint16_t before = modifiers_before(input);
    // Keeps the state after this event, for text without a key and for releases on lost focus; the
    // action itself gets the state before it.
    pairing.modifiers = input.modifiers;
    // The keypad is named by the modifiers before the press, the same ones the action reports.
    const PcKey key = pc_key_of_scancode(input.scancode, keypad_digits(before));
    pairing.pending = action(key, base_character(input.keycode),
                             input.repeat ? KeyMotion::repeat : KeyMotion::press, before);
    pairing.pending_scancode = input.scancode;
}

void text(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PcKeyAction>& out) {
    std::u32string typed = utf8_decode(input.text);
    if (typed.empty()) return;
    if (pairing.pending) {
        // Added rather than assigned, since one key down may be followed by several text events.
        // The action stays pending until something other than text arrives.
        pairing.pending->text += typed;
        return;
    }
    // Text with no key down before it (an input method's): a press of no known key.
    PcKeyAction a = action(PcKey::character, typed.front(), KeyMotion::press, pairing.modifiers);
    // Moved only now, after the first character has served as the base. No held entry is made, so
    // this press gets no release.
    a.text = std::move(typed);
    out.push_back(std::move(a));
}

// A release of a key not held is one already released when the focus went.
void key_up(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PcKeyAction>& out) {
    pairing.modifiers = input.modifiers;
    const auto held = find_held(pairing, input.scancode);
    if (held == pairing.held.end()) return;
    // Uses the names stored at the press: a keypad 1 pressed as a digit is released as that digit
    // even if Num Lock was turned off in between.
    out.push_back(action(held->key, held->base, KeyMotion::release, modifiers_before(input)));
    pairing.held.erase(held);
}

// The window no longer hears the keyboard: every key still held is let go, newest first.
void release_all(KeyPairing& pairing, std::vector<PcKeyAction>& out) {
    // Each release reports the modifiers before it, and only then loses its own bit. With Ctrl
    // pressed first and C second, C is released with Ctrl down, then Ctrl with its own bit still
    // set, and the state ends without it. Lock bits stay as they are.
    for (auto h = pairing.held.rbegin(); h != pairing.held.rend(); ++h) {
        out.push_back(action(h->key, h->base, KeyMotion::release, pairing.modifiers));
        pairing.modifiers &= static_cast<uint16_t>(~own_modifier_bits(h->scancode));
    }
    pairing.held.clear();
}

}  // namespace

PcKey pc_key_of_scancode(int scancode, bool keypad_digits) {
    // SDL numbers the letters and then the digits 1 to 9 and 0 in one unbroken run, so A to 0
    // covers them all.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) return PcKey::character;
    if (scancode >= SDL_SCANCODE_F1 && scancode < SDL_SCANCODE_F1 + function_keys) {
        // Relies on PcKey listing f1 to f12 in a row, as SDL does: F5 is four past F1 in both.
        return static_cast<PcKey>(static_cast<int>(PcKey::f1) + (scancode - SDL_SCANCODE_F1));
    }
    for (const ScancodeKey& k : scancode_keys) {
        if (k.scancode == scancode) {
            // The conversion is applied to whichever table key was found, Enter and the arrows
            // included, so it must return keys outside the keypad unchanged.
            return keypad_digits ? k.key : keypad_key_without_num_lock(k.key);
        }
    }
    if (scancode == SDL_SCANCODE_MODE) return PcKey::right_alt;
    return PcKey::other;
}

// For a typed letter, the key down is parked, the text joins it, and the key up first sends the
// press and then its own release. Text must therefore skip send_pending, or the press would leave
// without it.
void pair_event(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PcKeyAction>& out) {
    if (input.type == SdlKeyInput::Type::text) {
        text(pairing, input, out);
        return;
    }
    send_pending(pairing, out);
    switch (input.type) {
        case SdlKeyInput::Type::key_down:
            key_down(pairing, input);
            break;
        case SdlKeyInput::Type::key_up:
            key_up(pairing, input, out);
            break;
        case SdlKeyInput::Type::focus_lost:
            release_all(pairing, out);
            break;
        // Gaining focus does no more than send what was pending.
        default:
            break;
    }
}

void pair_flush(KeyPairing& pairing, std::vector<PcKeyAction>& out) {
    // Called while text is still queued, this would part the press from its text, which would then
    // come out as a second press of no known key.
    send_pending(pairing, out);
}

std::vector<PcKeyAction> pair_events(std::span<const SdlKeyInput> inputs) {
    // Each recording starts with nothing held and no modifiers. Keys still down at its end get no
    // release.
    KeyPairing pairing;
    std::vector<PcKeyAction> out;
    for (const SdlKeyInput& input : inputs) pair_event(pairing, input, out);
    pair_flush(pairing, out);
    return out;
}

std::optional<SdlKeyInput> sdl_key_input(const SDL_Event& event) {
    using Type = SdlKeyInput::Type;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return SdlKeyInput{event.type == SDL_KEYDOWN ? Type::key_down : Type::key_up,
                               event.key.keysym.scancode,
                               event.key.keysym.sym,
                               event.key.repeat != 0,
                               event.key.keysym.mod,
                               {}};
        case SDL_TEXTINPUT:
            // A text event brings no modifiers, so the zero here is not used; text without a key
            // takes those left by the last key event.
            return SdlKeyInput{Type::text, 0, 0, false, 0, event.text.text};
        case SDL_WINDOWEVENT: {
            SdlKeyInput focus;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focus.type = Type::focus_lost;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focus.type = Type::focus_gained;
            } else {
                // Moves, resizes and other window events must not reach pair_event, where they
                // would send a pending key before its text.
                return std::nullopt;
            }
            return focus;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace kax
