#pragma once
// UTF-8: the one decoder of the program, fed a byte at a time so that a character split
// across reads stays pending, and the encoder that goes with it.
#include <cstdint>
#include <string>
#include <string_view>

namespace kax {

// A character being decoded.
struct Utf8Decoder {
    char32_t code_point = 0;   // the bits gathered so far
    uint8_t missing = 0;       // continuation bytes still to come; 0: no character pending
    uint8_t next_low = 0x80;   // the range the next continuation byte must lie in, which
    uint8_t next_high = 0xBF;  // rules out overlong forms, surrogates and values past U+10FFFF
};

enum class Utf8Step : uint8_t {
    more,       // taken: the character goes on in the next byte
    character,  // taken: a whole character
    malformed,  // taken and dropped: a byte that cannot start a character
    broken,     // not taken: it cut the pending character short, which is dropped; feed it again
};

// Feeds one byte; on Utf8Step::character the code point is in `character`.
Utf8Step utf8_feed(Utf8Decoder& decoder, uint8_t byte, char32_t& character);

inline bool utf8_pending(const Utf8Decoder& decoder) {
    return decoder.missing != 0;
}

// A whole UTF-8 text's characters; malformed bytes and cut characters are dropped.
std::u32string utf8_decode(std::string_view utf8);

// Appends a code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace kax
