#pragma once
// Code page 437 <-> Unicode: every byte is one glyph, 0x00-0x1F and 0x7F included.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kax {

// The glyph of each byte as a Unicode code point (0x00 shows blank, as a space).
extern const std::array<char32_t, 256> cp437_to_unicode;

// The byte whose glyph is the character, if code page 437 has one.
std::optional<uint8_t> unicode_to_cp437(char32_t code_point);

// The glyph of a byte as UTF-8.
std::string cp437_utf8(uint8_t byte);

// A byte string of code page 437 as UTF-8, glyph for glyph.
std::string cp437_to_utf8(const std::string& bytes);

// UTF-8 text as code page 437 bytes, character for character; a character code page 437
// has no glyph for, or a malformed sequence, becomes '?'.
std::string utf8_to_cp437(std::string_view utf8);

}  // namespace kax
