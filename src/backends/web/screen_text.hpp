#pragma once
// The screen as text, for what reads the page rather than looks at it: its 25 rows in UTF-8,
// each glyph as its Unicode character, a row's trailing blanks left off. The shade, line and
// block glyphs (0xB0-0xDF) read as blanks, each in its column: a run of them is heard as one
// space and a row of nothing else as an empty one, and a row's columns stay its cells'.
#include <string>

#include "platform/display.hpp"

namespace kax {

// The rows from the top, each ended by a line feed.
std::string screen_rows_text(const ScreenPicture& picture);

}  // namespace kax
