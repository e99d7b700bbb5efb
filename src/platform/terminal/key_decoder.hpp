#pragma once
// Legacy terminal input decoding: bytes in, key presses out. Every byte or escape sequence
// is one press; there are no releases. Pure: no I/O, no clock (the caller times the ESC).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/keys.hpp"

namespace kax {

struct DecodedKey {
    KeyEvent event;
    std::optional<Keystroke> stroke;  // none for a character without a code page 437 form
    bool operator==(const DecodedKey& o) const {
        return event.key == o.event.key && event.release == o.event.release &&
               event.ctrl == o.event.ctrl && event.alt == o.event.alt && stroke == o.stroke;
    }
};

struct KeyDecoder {
    std::string pending;  // the bytes of a sequence not yet complete
};

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
inline constexpr int lone_escape_timeout_ms = 30;

// Decodes what the bytes complete; an unfinished sequence stays pending.
void decode_bytes(KeyDecoder& decoder, std::span<const uint8_t> bytes,
                  std::vector<DecodedKey>& out);

// Nothing followed in time: the pending bytes are taken as they stand (ESC is the Esc key).
void decode_timeout(KeyDecoder& decoder, std::vector<DecodedKey>& out);

inline bool decoder_waiting(const KeyDecoder& decoder) {
    return !decoder.pending.empty();
}

}  // namespace kax
