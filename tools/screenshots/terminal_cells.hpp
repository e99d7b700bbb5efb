#pragma once
// What a terminal shows, as the window's picture: the cells of a libvterm screen turned back
// into code page 437 glyphs and PC attributes, so the rasteriser draws them with the VGA
// font. A colour is taken only when it is exactly one of the PC palette's, a glyph only when
// code page 437 has it: anything else is an error naming the cell, never a near match.
#include <string>

#include "e2e/vterm_screen.hpp"
#include "platform/display.hpp"

namespace kax::shots {

struct TerminalCells {
    ScreenPicture picture;  // border 0: the grid fills the terminal, no margin shows
    std::string error;      // empty when every cell could be taken
};

TerminalCells cells_of(const test::VtermScreen& screen);

// How a terminal showing `shown` differs from the picture, the first thing found; empty when
// every cell looks the same (blank cells on the same background do, whatever their
// foreground) and so does the cursor where it is visible (column 81 shows as 80).
std::string difference(const ScreenPicture& shown, const ScreenPicture& picture);

// The picture's rows as UTF-8 text, for messages.
std::string picture_rows(const ScreenPicture& picture);

}  // namespace kax::shots
