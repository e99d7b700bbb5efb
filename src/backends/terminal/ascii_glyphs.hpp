#pragma once
// Plain ASCII stand-ins for the code page 437 glyphs.
#include <array>

namespace kax {

// The stand-in of each byte's glyph: a printable ASCII character (0x20-0x7E); only the
// blank glyphs (0x00, 0x20, 0xFF) stand in as a space.
extern const std::array<char, 256> cp437_ascii;

}  // namespace kax
