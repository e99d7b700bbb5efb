#pragma once
// The console as plain lines, for a terminal that cannot draw the grid (TERM=dumb) or a player
// who follows the game with a screen reader or on a braille line: the lines the game prints,
// each once and in order, and the answer line echoed as it is typed. The terminal is sent
// text, CR, LF, BS and spaces, and never an escape sequence. Pure: no I/O.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "backends/terminal/terminal_traits.hpp"

namespace kax {

// The answer line as the terminal shows it, behind what stood on its line before it.
struct LineEcho {
    std::string prefix;        // code page 437: the line up to the answer ("? ")
    std::string shown;         // the answer's text on the terminal
    std::size_t position = 0;  // where the terminal's cursor stands in it
};

struct PlainLines {
    TerminalTraits terminal;  // the glyphs' form: UTF-8, or the ASCII stand-ins
    // The terminal shows what is typed itself (found with its echo off, as a client that
    // edits a line and sends it whole does, Emacs's shell among them): the answer line is not
    // echoed again.
    bool client_echoes = false;
    // Such a client has ended its line itself as it sent it, and nothing was written since:
    // the line end the game writes next is that one.
    bool client_line_ended = false;
    std::string line;              // code page 437: the terminal's current line
    std::size_t column = 0;        // where the terminal's cursor stands on it, from 0
    std::optional<LineEcho> echo;  // an answer line is being echoed
};

// The terminal's bytes for bytes the console shows as lines: CR and LF move as on a
// teletype, a tab goes to the next stop of eight, other codes that move the grid's cursor or
// ring are dropped (the bell rings by itself), every other byte is its glyph.
std::string plain_printed(PlainLines& plain, std::string_view cp437);

// The terminal's bytes that bring the echoed answer line to this text and edit position:
// characters typed at its end are written as they come, a Backspace there is BS SP BS, a step
// left is BS and one right writes the character passed; any other change writes the line
// again from its start after a CR.
std::string plain_answer(PlainLines& plain, std::string_view cp437_text, std::size_t position);

// A client that echoes has sent a line, and ended it on its screen.
inline void plain_client_line_end(PlainLines& plain) {
    if (plain.client_echoes) plain.client_line_ended = true;
}

// What the terminal is sent as the game gives it back: the shell's prompt then starts on a
// line of its own.
std::string plain_hand_back(PlainLines& plain);

}  // namespace kax
