#pragma once
// Turns screen pictures into terminal output: the grid at the top left, diffed against what
// was drawn last, as one string to write at once. Pure: no I/O.
#include <optional>
#include <string>

#include "platform/display.hpp"

namespace kax {

enum class ColourMode : uint8_t {
    direct,  // the exact palette with 24-bit SGR
    ansi16,  // the 16 ANSI colours (the Linux console)
};

struct TerminalSize {
    int rows = screen_rows;
    int columns = screen_columns;
    bool operator==(const TerminalSize&) const = default;
};

struct ScreenPainter {
    ColourMode mode = ColourMode::direct;
    bool blink_by_timer = false;         // the terminal does not show SGR 5: blink is drawn
    bool blink_hidden = false;           // with blink drawn: blinking cells show their background
    bool repeat = true;                  // the terminal repeats the last glyph on CSI n b (REP)
    std::optional<ScreenPicture> drawn;  // what the terminal shows; none: unknown
    TerminalSize drawn_size;
};

// The bytes that bring the terminal from what it shows to the picture. Draws everything
// when what it shows is unknown or its size changed.
std::string paint(ScreenPainter& painter, const ScreenPicture& picture, TerminalSize size);

// The terminal's content is unknown (resized, handed back and taken again): draw it whole.
inline void forget_drawn(ScreenPainter& painter) {
    painter.drawn.reset();
}

// Hands the terminal back: colours reset, autowrap on, cursor shown in the user's shape.
std::string hand_back_sequence(ColourMode mode);

}  // namespace kax
