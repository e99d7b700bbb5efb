#pragma once
// The PC's colour text modes as the video hardware fixes them: the parts of a cell's
// attribute, the refresh rate, and the blink of characters and of the cursor, counted in
// its frames. Every display back end reads attributes and blinks by these.
#include <algorithm>
#include <cstdint>

#include "platform/display.hpp"

namespace kax {

// An attribute: bits 0-3 the foreground colour, 4-6 the background colour, 7 blink.
inline constexpr uint8_t blink_attribute_bit = 0x80;
inline constexpr int attribute_background_shift = 4;
inline constexpr int foreground_colour_mask = 0x0F;  // 16 foreground colours
inline constexpr int background_colour_mask = 0x07;  // 8 background colours

constexpr int foreground_of(uint8_t attribute) {
    return attribute & foreground_colour_mask;
}
constexpr int background_of(uint8_t attribute) {
    return (attribute >> attribute_background_shift) & background_colour_mask;
}
constexpr bool blinking(uint8_t attribute) {
    return (attribute & blink_attribute_bit) != 0;
}
// Colours beyond the parts' ranges keep their low bits: background 8-15 shows as 0-7.
constexpr uint8_t attribute_of(int foreground, int background, bool blink) {
    return static_cast<uint8_t>((blink ? blink_attribute_bit : 0) |
                                (background & background_colour_mask)
                                    << attribute_background_shift |
                                (foreground & foreground_colour_mask));
}

// The glyphs without a pixel in the PC's font (NUL, space, 0xFF): such a cell shows its
// background alone, whatever its foreground and blink.
constexpr bool glyph_without_pixels(uint8_t glyph) {
    return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF;
}

// Two cells look alike when they are the same, or both blank on the same background.
constexpr bool cells_look_alike(const Cell& a, const Cell& b) {
    if (a == b) return true;
    return glyph_without_pixels(a.glyph) && glyph_without_pixels(b.glyph) &&
           background_of(a.attribute) == background_of(b.attribute);
}

// Any cell of the picture blinks.
inline bool picture_blinks(const ScreenPicture& picture) {
    return std::any_of(picture.cells.begin(), picture.cells.end(),
                       [](const Cell& c) { return blinking(c.attribute); });
}

inline constexpr int64_t vga_frames_a_second = 70;
inline constexpr int64_t character_blink_frames = 16;  // shown 16 frames, hidden 16
inline constexpr int64_t cursor_blink_frames = 8;      // shown 8 frames, hidden 8
inline constexpr int64_t microseconds_a_second = 1'000'000;

// The frame under way at a time of the monotonic clock, and the first microsecond of a frame.
constexpr int64_t vga_frame_at(int64_t microseconds) {
    return microseconds * vga_frames_a_second / microseconds_a_second;
}
constexpr int64_t vga_frame_start(int64_t frame) {
    return (frame * microseconds_a_second + vga_frames_a_second - 1) / vga_frames_a_second;
}

struct BlinkPhases {
    bool characters_shown = true;  // blinking characters show their glyph
    bool cursor_shown = true;      // a visible cursor shows its lines
    bool operator==(const BlinkPhases&) const = default;
};

// The phases at a time of the monotonic clock, counted from the same start for both.
constexpr BlinkPhases blink_phases_at(int64_t microseconds) {
    const int64_t frame = vga_frame_at(microseconds);
    return {(frame / character_blink_frames) % 2 == 0, (frame / cursor_blink_frames) % 2 == 0};
}

// The first microsecond after a time at which a blink of half_frames shown and as many
// hidden turns (character_blink_frames, cursor_blink_frames).
constexpr int64_t next_blink_turn(int64_t microseconds, int64_t half_frames) {
    return vga_frame_start((vga_frame_at(microseconds) / half_frames + 1) * half_frames);
}

}  // namespace kax
