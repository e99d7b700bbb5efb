#pragma once
// SDL's keyboard events made into PC key actions: every press, auto-repeat and release of a
// physical key, with the modifiers as they stood before it and the text the user's layout
// typed with that press. SDL sends a key's text as a separate event straight after its key
// down; here the two become one. Making the keystroke of a press is left to the PC keyboard
// rules. Pure: recorded events in, key actions out.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/keys.hpp"

union SDL_Event;

namespace kax {

// One SDL event as the pairing reads it.
struct SdlKeyInput {
    enum class Type : uint8_t { key_down, key_up, text, focus_lost, focus_gained };
    Type type = Type::key_down;
    int scancode = 0;        // SDL_Scancode: the physical key
    int keycode = 0;         // SDL_Keycode: what the layout makes of the key
    bool repeat = false;     // an auto-repeat key down
    uint16_t modifiers = 0;  // SDL_Keymod with the event: its own key already counted in
    std::string text;        // the UTF-8 of a text event
    bool operator==(const SdlKeyInput&) const = default;
};

// The fields of an SDL event the pairing reads; none for an event of no concern to it.
std::optional<SdlKeyInput> sdl_key_input(const SDL_Event& event);

enum class KeyAction : uint8_t { press, repeat, release };

struct HeldModifiers {
    bool left_shift = false;
    bool right_shift = false;
    bool left_ctrl = false;
    bool right_ctrl = false;
    bool left_alt = false;
    bool right_alt = false;  // AltGr on most layouts
    bool caps_lock = false;
    bool num_lock = false;
    bool operator==(const HeldModifiers&) const = default;
};

struct PairedKey {
    Key key = Key::other;  // the PC's key
    int scancode = 0;      // SDL_Scancode, for the keystroke's layout step; 0: text of no key
    int keycode = 0;       // SDL_Keycode
    KeyAction action = KeyAction::press;
    HeldModifiers modifiers;  // as they stood before this action
    std::string text;         // UTF-8 the layout typed with this press; empty: none
    bool operator==(const PairedKey&) const = default;
};

struct HeldKey {
    int scancode = 0;
    Key key = Key::other;  // as its press named it, so its release names it alike
    int keycode = 0;
};

struct KeyPairing {
    std::optional<PairedKey> pending;  // a key down whose text may follow
    std::vector<HeldKey> held;         // keys pressed and not yet released, oldest first
    uint16_t modifiers = 0;            // SDL_Keymod as the last key event left it
};

// Takes one event; appends the key actions it completes. Events must come in SDL's order.
void pair_event(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PairedKey>& out);

// SDL's queue is empty: a key down still waiting for its text has none.
void pair_flush(KeyPairing& pairing, std::vector<PairedKey>& out);

// A whole recording, as the event loop pairs it when it drains the queue at the end.
std::vector<PairedKey> pair_events(std::span<const SdlKeyInput> inputs);

// The PC's key for an SDL scancode (Pause aside, which the pairing turns into the PC's
// Ctrl+Num Lock, or Ctrl+Scroll Lock with Ctrl: Break).
Key pc_key_of_scancode(int scancode);

}  // namespace kax
