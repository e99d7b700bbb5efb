#pragma once
// Terminal input decoding: bytes in, key events out. Legacy input: every byte or escape
// sequence is one press, there are no releases. With the kitty keyboard protocol pushed, its
// CSI sequences carry presses, repeats and releases of every key; anything else (text pasted,
// bytes typed before the push) still decodes as legacy input. Pure: no I/O, no clock (the
// caller times the ESC).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "backends/terminal/modifier_keys_down.hpp"
#include "backends/terminal/terminal_charset.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/shortcut_hold.hpp"
#include "text/line_ends.hpp"

namespace kax {

struct KeyDecoder {
    std::string pending;                        // the bytes of a sequence not yet complete
    bool kitty = false;                         // the kitty keyboard protocol is pushed
    InputCharset charset = InputCharset::utf8;  // what the characters typed arrive in
    // LF is Enter, and CR LF one Enter: a client that sends a line whole (Emacs's shell) ends
    // it with LF, where a terminal's Enter is CR and LF is Ctrl+J.
    bool line_feed_is_enter = false;
    LineEnds line_ends;
    ModifierKeysDown modifiers_down;  // from the kitty protocol's modifier keys alone
    ShortcutHold shortcut_hold;       // every key goes through it: only kitty has modifiers alone
};

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
inline constexpr int lone_escape_timeout_ms = 30;

// Decodes what the bytes complete; an unfinished sequence stays pending.
void decode_bytes(KeyDecoder& decoder, std::span<const uint8_t> bytes, std::vector<KeyOutput>& out);

// Nothing followed in time: a pending escape sequence is taken as it stands (ESC is the Esc
// key). A character still missing bytes waits for them however long they take: a terminal
// sends it whole, and only a slow link splits it.
void decode_timeout(KeyDecoder& decoder, std::vector<KeyOutput>& out);

// An escape sequence waits for its rest: only then does the time of a lone ESC run.
inline bool decoder_waiting(const KeyDecoder& decoder) {
    return !decoder.pending.empty() && decoder.pending.front() == '\x1b';
}

}  // namespace kax
