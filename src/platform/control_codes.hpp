#pragma once
// The bytes put_char carries out instead of showing them, and the tab stops every 8
// columns that a Tab moves to: on the screen's rows, in the answer line and in a
// redirected standard output alike.
#include <cstddef>
#include <cstdint>

namespace kax {

inline constexpr uint8_t bell_code = 0x07;
inline constexpr uint8_t tab_code = 0x09;
inline constexpr uint8_t line_feed_code = 0x0A;
inline constexpr uint8_t home_code = 0x0B;
inline constexpr uint8_t form_feed_code = 0x0C;
inline constexpr uint8_t carriage_return_code = 0x0D;
inline constexpr uint8_t cursor_right_code = 0x1C;
inline constexpr uint8_t cursor_left_code = 0x1D;
inline constexpr uint8_t cursor_up_code = 0x1E;
inline constexpr uint8_t cursor_down_code = 0x1F;

inline constexpr int tab_width = 8;

// The spaces a Tab writes at an offset counted from 0 (a column less one, an edit
// position): up to the next multiple of 8 above it, so 1 to 8.
constexpr int spaces_to_tab_stop(std::size_t offset) {
    return tab_width - static_cast<int>(offset % tab_width);
}

}  // namespace kax
