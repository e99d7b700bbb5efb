#pragma once
// A picture as one line of text, for a page's test to tell which screen the page shows:
// the border, the cursor, then every cell's glyph and attribute, in hex.
#include <string>

#include "platform/display.hpp"

namespace kax {

std::string picture_code(const ScreenPicture& picture);

}  // namespace kax
