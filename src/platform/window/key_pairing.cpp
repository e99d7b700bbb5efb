#include "platform/window/key_pairing.hpp"

#include <SDL_events.h>

#include <algorithm>
#include <array>

namespace kax {

namespace {

struct ScancodeKey {
    int scancode;
    Key key;
};

constexpr std::array<ScancodeKey, 25> named_scancodes = {{
    {SDL_SCANCODE_RETURN, Key::enter},
    {SDL_SCANCODE_ESCAPE, Key::escape},
    {SDL_SCANCODE_BACKSPACE, Key::backspace},
    {SDL_SCANCODE_TAB, Key::tab},
    {SDL_SCANCODE_SPACE, Key::space},
    {SDL_SCANCODE_CAPSLOCK, Key::caps_lock},
    {SDL_SCANCODE_PRINTSCREEN, Key::prtsc},
    {SDL_SCANCODE_SCROLLLOCK, Key::scroll_lock},
    {SDL_SCANCODE_INSERT, Key::ins},
    {SDL_SCANCODE_HOME, Key::home},
    {SDL_SCANCODE_PAGEUP, Key::page_up},
    {SDL_SCANCODE_DELETE, Key::del},
    {SDL_SCANCODE_END, Key::end},
    {SDL_SCANCODE_PAGEDOWN, Key::page_down},
    {SDL_SCANCODE_RIGHT, Key::right},
    {SDL_SCANCODE_LEFT, Key::left},
    {SDL_SCANCODE_DOWN, Key::down},
    {SDL_SCANCODE_UP, Key::up},
    {SDL_SCANCODE_NUMLOCKCLEAR, Key::num_lock},
    {SDL_SCANCODE_KP_MULTIPLY, Key::prtsc},  // one key with PrtSc on the PC
    {SDL_SCANCODE_KP_ENTER, Key::enter},
    {SDL_SCANCODE_LCTRL, Key::ctrl},
    {SDL_SCANCODE_LSHIFT, Key::left_shift},
    {SDL_SCANCODE_LALT, Key::alt},
    {SDL_SCANCODE_RSHIFT, Key::right_shift},
    // Right Ctrl and right Alt come with a prefix code on the PC: other keys (they end a
    // pause) that still hold Ctrl or Alt down.
}};

// The keypad as with Num Lock off: the cursor and editing keys printed on it. A keypad key
// that types its digit (Num Lock on) is a character key instead.
constexpr std::array<ScancodeKey, 11> keypad_scancodes = {{
    {SDL_SCANCODE_KP_1, Key::end},
    {SDL_SCANCODE_KP_2, Key::down},
    {SDL_SCANCODE_KP_3, Key::page_down},
    {SDL_SCANCODE_KP_4, Key::left},
    {SDL_SCANCODE_KP_5, Key::other},
    {SDL_SCANCODE_KP_6, Key::right},
    {SDL_SCANCODE_KP_7, Key::home},
    {SDL_SCANCODE_KP_8, Key::up},
    {SDL_SCANCODE_KP_9, Key::page_up},
    {SDL_SCANCODE_KP_0, Key::ins},
    {SDL_SCANCODE_KP_PERIOD, Key::del},
}};

std::optional<Key> look_up(std::span<const ScancodeKey> table, int scancode) {
    const auto found = std::find_if(table.begin(), table.end(), [scancode](const ScancodeKey& k) {
        return k.scancode == scancode;
    });
    if (found == table.end()) return std::nullopt;
    return found->key;
}

bool on_keypad(int scancode) {
    return look_up(keypad_scancodes, scancode).has_value();
}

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
            return KMOD_RALT | KMOD_MODE;
        default:
            return 0;
    }
}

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
    const auto own = own_modifier_bits(input.scancode);
    if (input.type == SdlKeyInput::Type::key_up) return input.modifiers | own;
    if (input.repeat) return input.modifiers;
    return static_cast<uint16_t>((input.modifiers & ~own) ^ own_lock_bit(input.scancode));
}

HeldModifiers held_modifiers(uint16_t bits) {
    return HeldModifiers{
        (bits & KMOD_LSHIFT) != 0, (bits & KMOD_RSHIFT) != 0, (bits & KMOD_LCTRL) != 0,
        (bits & KMOD_RCTRL) != 0,  (bits & KMOD_LALT) != 0,   (bits & (KMOD_RALT | KMOD_MODE)) != 0,
        (bits & KMOD_CAPS) != 0,   (bits & KMOD_NUM) != 0,
    };
}

// With Ctrl or left Alt held the PC makes the keystroke from the key itself (Ctrl+letter,
// Alt+letter); SDL's text then is the plain letter, or a digit where the PC has nothing.
bool text_dropped(const HeldModifiers& m) {
    return m.left_ctrl || m.right_ctrl || m.left_alt;
}

std::vector<HeldKey>::iterator find_held(KeyPairing& pairing, int scancode) {
    return std::find_if(pairing.held.begin(), pairing.held.end(),
                        [scancode](const HeldKey& h) { return h.scancode == scancode; });
}

void send_pending(KeyPairing& pairing, std::vector<PairedKey>& out) {
    if (!pairing.pending) return;
    PairedKey& k = *pairing.pending;
    if (on_keypad(k.scancode) && !k.text.empty()) k.key = Key::other;
    if (find_held(pairing, k.scancode) == pairing.held.end()) {
        pairing.held.push_back(HeldKey{k.scancode, k.key, k.keycode});
    }
    out.push_back(std::move(k));
    pairing.pending.reset();
}

// The PC's Pause key sends Ctrl+Num Lock, and with Ctrl held Break on Scroll Lock, all at its
// press: its repeats and its release add nothing.
void pause_press(const SdlKeyInput& input, uint16_t before, std::vector<PairedKey>& out) {
    if (input.repeat) return;
    const bool ctrl = (before & KMOD_CTRL) != 0;
    const uint16_t with_ctrl = ctrl ? before : static_cast<uint16_t>(before | KMOD_LCTRL);
    out.push_back(PairedKey{ctrl ? Key::scroll_lock : Key::num_lock,
                            input.scancode,
                            input.keycode,
                            KeyAction::press,
                            held_modifiers(with_ctrl),
                            {}});
}

void key_down(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PairedKey>& out) {
    const uint16_t before = modifiers_before(input);
    pairing.modifiers = input.modifiers;
    if (input.scancode == SDL_SCANCODE_PAUSE) {
        pause_press(input, before, out);
        return;
    }
    pairing.pending = PairedKey{pc_key_of_scancode(input.scancode),
                                input.scancode,
                                input.keycode,
                                input.repeat ? KeyAction::repeat : KeyAction::press,
                                held_modifiers(before),
                                {}};
}

void text(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PairedKey>& out) {
    if (pairing.pending) {
        if (!text_dropped(pairing.pending->modifiers)) pairing.pending->text += input.text;
        return;
    }
    // Text with no key down before it (an input method's): a press of no known key.
    const HeldModifiers now = held_modifiers(pairing.modifiers);
    if (text_dropped(now)) return;
    out.push_back(PairedKey{Key::other, 0, 0, KeyAction::press, now, input.text});
}

// A release of a key not held is one already released when the focus went.
void key_up(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PairedKey>& out) {
    pairing.modifiers = input.modifiers;
    const auto held = find_held(pairing, input.scancode);
    if (held == pairing.held.end()) return;
    out.push_back(PairedKey{held->key,
                            input.scancode,
                            input.keycode,
                            KeyAction::release,
                            held_modifiers(modifiers_before(input)),
                            {}});
    pairing.held.erase(held);
}

// The window no longer hears the keyboard: every key still held is let go, newest first.
void release_all(KeyPairing& pairing, std::vector<PairedKey>& out) {
    for (auto h = pairing.held.rbegin(); h != pairing.held.rend(); ++h) {
        out.push_back(PairedKey{h->key,
                                h->scancode,
                                h->keycode,
                                KeyAction::release,
                                held_modifiers(pairing.modifiers),
                                {}});
        pairing.modifiers &= static_cast<uint16_t>(~own_modifier_bits(h->scancode));
    }
    pairing.held.clear();
}

}  // namespace

Key pc_key_of_scancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return Key::letter;
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) return Key::digit;
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<Key>(static_cast<int>(Key::f1) + (scancode - SDL_SCANCODE_F1));
    }
    if (const auto key = look_up(named_scancodes, scancode)) return *key;
    return look_up(keypad_scancodes, scancode).value_or(Key::other);
}

void pair_event(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PairedKey>& out) {
    if (input.type == SdlKeyInput::Type::text) {
        text(pairing, input, out);
        return;
    }
    send_pending(pairing, out);
    switch (input.type) {
        case SdlKeyInput::Type::key_down:
            key_down(pairing, input, out);
            break;
        case SdlKeyInput::Type::key_up:
            key_up(pairing, input, out);
            break;
        case SdlKeyInput::Type::focus_lost:
            release_all(pairing, out);
            break;
        default:
            break;
    }
}

void pair_flush(KeyPairing& pairing, std::vector<PairedKey>& out) {
    send_pending(pairing, out);
}

std::vector<PairedKey> pair_events(std::span<const SdlKeyInput> inputs) {
    KeyPairing pairing;
    std::vector<PairedKey> out;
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
            return SdlKeyInput{Type::text, 0, 0, false, 0, event.text.text};
        case SDL_WINDOWEVENT: {
            SdlKeyInput focus;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                focus.type = Type::focus_lost;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focus.type = Type::focus_gained;
            } else {
                return std::nullopt;
            }
            return focus;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace kax
