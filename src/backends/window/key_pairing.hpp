#pragma once
// SDL's keyboard events made into PC key actions: every press, auto-repeat and release of a
// physical key, with the modifiers as they stood before it and the text the user's layout
// typed with that press. SDL sends a key's text as a separate event straight after its key
// down; here the two become one. What a key action then gives the core is the PC keyboard
// rules' (platform/pc_keyboard). Pure: recorded events in, key actions out.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/pc_keyboard.hpp"

union SDL_Event;

namespace kax {

// One SDL event as the pairing reads it.
struct SdlKeyInput {
    enum class Type : uint8_t { key_down, key_up, text, focus_lost, focus_gained };
    Type type = Type::key_down;
    int scancode = 0;        // SDL_Scancode: the physical key
    int keycode = 0;         // SDL_Keycode: the key's unshifted character in the user's layout
    bool repeat = false;     // an auto-repeat key down
    uint16_t modifiers = 0;  // SDL_Keymod with the event: its own key already counted in
    std::string text;        // the UTF-8 of a text event
    bool operator==(const SdlKeyInput&) const = default;
};

// The fields of an SDL event the pairing reads; none for an event of no concern to it.
std::optional<SdlKeyInput> sdl_key_input(const SDL_Event& event);

struct HeldKey {
    int scancode = 0;
    PcKey key = PcKey::other;  // as its press named it, so its release names it alike
    char32_t base = 0;
};

struct KeyPairing {
    std::optional<PcKeyAction> pending;  // a key down whose text may follow
    int pending_scancode = 0;
    std::vector<HeldKey> held;  // keys pressed and not yet released, oldest first
    uint16_t modifiers = 0;     // SDL_Keymod as the last key event left it
};

// Takes one event; appends the key actions it completes. Events must come in SDL's order.
// Every action carries text_reported: SDL's text input is the layout's word on what a press
// types.
void pair_event(KeyPairing& pairing, const SdlKeyInput& input, std::vector<PcKeyAction>& out);

// SDL's queue is empty: a key down still waiting for its text has none.
void pair_flush(KeyPairing& pairing, std::vector<PcKeyAction>& out);

// A whole recording, as the event loop pairs it when it drains the queue at the end.
std::vector<PcKeyAction> pair_events(std::span<const SdlKeyInput> inputs);

// The PC's physical key at an SDL scancode. The keypad's digit keys are digits while
// keypad_digits holds (Num Lock on, no Shift, as on a PC), and otherwise the cursor and
// editing keys printed on them.
PcKey pc_key_of_scancode(int scancode, bool keypad_digits);

}  // namespace kax
