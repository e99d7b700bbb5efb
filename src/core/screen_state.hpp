#pragma once
// The text screen's record: the picture the display shows, the colour settings and what
// the screen's take-over found. Its operations are console/text_screen's.
#include <cstdint>

#include "platform/display.hpp"

namespace kax {

inline constexpr uint8_t start_attribute = 0x07;  // light grey on black

struct TextScreen {
    ScreenPicture picture;  // grid, cursor and border as the display shows them
    int foreground = 7;     // 0-31; 16-31 blink
    int background = 0;     // 0-15; 8-15 show as 0-7
    int border = 0;         // 0-15
    uint8_t attribute = start_attribute;
    bool key_line = false;  // the function-key line on row 25
    bool opened = false;    // screen_open has run
    bool operated = false;  // the deferred steps of the first screen operation have run
    bool scroll_at_first_operation = false;  // the start cursor stood on row 25
    StartCursor start;                       // the display's cursor at start
};

}  // namespace kax
