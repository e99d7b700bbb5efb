#pragma once
// The VGA font of the displays that draw pixels: a PSF console font (PSF1 or PSF2) read at
// run time into the 256 glyphs of code page 437. Errors are values: a message
// naming the file and what is wrong with it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kax {

// Debian's console-data font: the VGA's own 8x16 glyphs in code page 437 order.
inline constexpr std::string_view console_font_path = "/usr/share/consolefonts/default8x16.psf.gz";

inline constexpr int glyph_width = 8;
inline constexpr int glyph_height = 16;
inline constexpr int font_glyphs = 256;

// One row a byte, top row first; the most significant bit is the leftmost pixel.
using GlyphRows = std::array<uint8_t, glyph_height>;

struct VgaFont {
    std::array<GlyphRows, font_glyphs> glyphs{};  // indexed by code page 437 byte
};

struct FontReading {
    std::optional<VgaFont> font;
    std::string error;  // "<file>: <what is wrong>" when there is no font
};

// Reads a font from its bytes; name is the file the bytes came from, for the message.
// With a Unicode table each code page 437 byte takes the first glyph the table lists for its
// character (the byte's own position where the table lists it nowhere); without one, the
// glyph at its position.
FontReading parse_psf(std::span<const uint8_t> bytes, std::string_view name);

}  // namespace kax
