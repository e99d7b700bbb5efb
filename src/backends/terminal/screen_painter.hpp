#pragma once
// Turns screen pictures into terminal output: the grid at the top left, diffed against what
// was drawn last, as one string to write at once. Pure: no I/O.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "backends/terminal/terminal_traits.hpp"
#include "platform/display.hpp"
#include "platform/pc_display.hpp"

namespace kax {

struct TerminalSize {
    int rows = screen_rows;
    int columns = screen_columns;
    bool operator==(const TerminalSize&) const = default;
};

struct ScreenPainter {
    TerminalTraits terminal;             // how it is drawn on
    bool blink_hidden = false;           // with blink drawn: blinking cells show their background
    std::optional<ScreenPicture> drawn;  // what the terminal shows; none: unknown
    TerminalSize drawn_size;
};

// Whether blinking cells are in their hidden half at a time of the monotonic clock.
inline bool blink_hidden_at(int64_t microseconds) {
    return !blink_phases_at(microseconds).characters_shown;
}

// Microseconds from then to the next turn of the blink (at least 1).
inline int64_t microseconds_to_blink_turn(int64_t microseconds) {
    return next_blink_turn(microseconds, character_blink_frames) - microseconds;
}

// The bytes that bring the terminal from what it shows to the picture. Draws everything
// when what it shows is unknown or its size changed.
std::string paint(ScreenPainter& painter, const ScreenPicture& picture, TerminalSize size);

// The terminal's content is unknown (resized, handed back and taken again): draw it whole.
inline void forget_drawn(ScreenPainter& painter) {
    painter.drawn.reset();
}

// One glyph as the terminal is sent it: UTF-8, or the ASCII stand-in where the terminal needs
// one; never a control character.
void append_glyph(std::string& out, uint8_t glyph, const TerminalTraits& terminal);

// Hands the terminal back: colours reset, autowrap on, cursor shown in the user's shape.
std::string hand_back_sequence(const TerminalTraits& terminal);

// The same after a picture was drawn: the last page stays, the rest of the screen (right of
// and below it) is erased in the terminal's own colours, and the cursor starts the line
// after the page's last row that shows anything.
std::string hand_back_after(const ScreenPainter& painter, const ScreenPicture& last,
                            TerminalSize size);

}  // namespace kax
