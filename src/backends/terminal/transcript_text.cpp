/*
 * Builds the text byte by byte: control codes pass through, append_glyph writes the rest to suit
 * the terminal's traits.
 */
#include "backends/terminal/transcript_text.hpp"

#include "backends/terminal/screen_painter.hpp"

namespace kax {

namespace {

constexpr uint8_t first_printable = 0x20;
constexpr uint8_t delete_code = 0x7F;

}  // namespace

std::string transcript_for_terminal(std::span<const uint8_t> cp437,
                                    const TerminalTraits& terminal) {
    std::string out;
    // One byte each is only a first guess: 0xCD (U+2550) takes three in UTF-8, so the string may
    // grow.
    out.reserve(cp437.size());
    for (const uint8_t byte : cp437) {
        if (byte < first_printable || byte == delete_code) {
            out += static_cast<char>(byte);
        } else {
            append_glyph(out, byte, terminal);
        }
    }
    return out;
}

}  // namespace kax
