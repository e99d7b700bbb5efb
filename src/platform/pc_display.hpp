#pragma once
// The timing of the PC's colour text modes, fixed in the video hardware: the refresh rate
// and the blink of characters and of the cursor, counted in its frames. Every display back
// end blinks by these.
#include <cstdint>

namespace kax {

inline constexpr int64_t vga_frames_a_second = 70;
inline constexpr int64_t character_blink_frames = 16;  // shown 16 frames, hidden 16
inline constexpr int64_t cursor_blink_frames = 8;      // shown 8 frames, hidden 8

// The attribute bit that makes a cell blink.
inline constexpr uint8_t blink_attribute_bit = 0x80;

}  // namespace kax
