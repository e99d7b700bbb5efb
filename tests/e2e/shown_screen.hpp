#pragma once
// What a back end showed, read back into the 80x25 cells of a picture, and the one
// comparison of it with the sim's picture: a terminal's screen as libvterm holds it (glyphs,
// colours, blink, cursor), a window's or a page's pixels decoded cell by cell with the font.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "e2e/vterm_screen.hpp"
#include "e2e/xvfb_harness.hpp"
#include "platform/display.hpp"
#include "platform/psf_font.hpp"

namespace kax::test {

struct ShownScreen {
    // A cell's glyph and attribute; none where what shows is no cell of the PC's.
    std::array<std::optional<Cell>, screen_rows * screen_columns> cells{};
    Cursor cursor{};
    bool cursor_seen = true;  // pixels: a capture showed the cursor's lines where they are
};

// The screen of a terminal that shows the grid at its top left in the locale's UTF-8.
ShownScreen shown_on_terminal(const VtermScreen& screen);

// The pixels of a window or a canvas (the picture letterboxed and sharply stretched to its
// size), captured one or more times a blink period apart, read with the expected picture's
// help: a cell whose pixels are the expected cell's in some blink phase is that cell; any
// other is decoded from the font where a glyph and two colours explain it.
ShownScreen shown_in_pixels(const std::vector<Image>& captures, const ScreenPicture& expected,
                            const VgaFont& font);

// Empty when the shown screen looks like the picture; otherwise the first cells that differ
// (their rows and columns, glyphs and attributes), how many do, and the cursor.
std::string screen_difference(const ScreenPicture& expected, const ShownScreen& shown);

// The console font the window and the page draw with.
const VgaFont& console_font();

// How far a shown pixel may lie from the colour drawn, per channel: renderers round the
// smoothing filter's weights differently. Every pixel a whole-factor enlargement gives is exact.
inline constexpr int colour_tolerance = 3;
bool colours_close(uint32_t a, uint32_t b);

}  // namespace kax::test
