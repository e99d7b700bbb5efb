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

// The blink of the PC's text modes (platform/pc_display.hpp).
inline constexpr int64_t microseconds_a_second = 1'000'000;

// Whether blinking cells are in their hidden half at a time of the monotonic clock.
inline bool blink_hidden_at(int64_t microseconds) {
    const int64_t half =
        microseconds * vga_frames_a_second / (character_blink_frames * microseconds_a_second);
    return half % 2 == 1;
}

// Microseconds from then to the next turn of the blink (at least 1).
inline int64_t microseconds_to_blink_turn(int64_t microseconds) {
    const int64_t per_half = character_blink_frames * microseconds_a_second;  // x 1/70
    const int64_t half = microseconds * vga_frames_a_second / per_half;
    const int64_t next = ((half + 1) * per_half + vga_frames_a_second - 1) / vga_frames_a_second;
    return std::max<int64_t>(1, next - microseconds);
}

// Any cell of the picture blinks.
bool picture_blinks(const ScreenPicture& picture);

// The bytes that bring the terminal from what it shows to the picture. Draws everything
// when what it shows is unknown or its size changed.
std::string paint(ScreenPainter& painter, const ScreenPicture& picture, TerminalSize size);

// The terminal's content is unknown (resized, handed back and taken again): draw it whole.
inline void forget_drawn(ScreenPainter& painter) {
    painter.drawn.reset();
}

// Hands the terminal back: colours reset, autowrap on, cursor shown in the user's shape.
std::string hand_back_sequence(const TerminalTraits& terminal);

// The same after a picture was drawn: the last page stays, the rest of the screen (right of
// and below it) is erased in the terminal's own colours, and the cursor starts the line
// after the page's last row that shows anything.
std::string hand_back_after(const ScreenPainter& painter, const ScreenPicture& last,
                            TerminalSize size);

}  // namespace kax
