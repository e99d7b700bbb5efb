#pragma once
// The VGA's colour text mode in pixels: 80x25 cells of 9x16, 720x400, with the font's glyphs,
// the PC palette, blinking characters, the cursor, and the blink timing of the hardware.
// Pure: a picture in, pixels out.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/display.hpp"
#include "platform/pc_display.hpp"
#include "platform/psf_font.hpp"

namespace kax {

inline constexpr int cell_width = 9;  // the font's 8 columns and a 9th
inline constexpr int cell_height = glyph_height;
inline constexpr int raster_width = screen_columns * cell_width;  // 720
inline constexpr int raster_height = screen_rows * cell_height;   // 400
inline constexpr int raster_pixels = raster_width * raster_height;

// The line-drawing codes whose 9th column repeats their 8th, so box lines and blocks join.
inline constexpr uint8_t line_graphics_first = 0xC0;
inline constexpr uint8_t line_graphics_last = 0xDF;

// The cursor's scan lines in the 16-line cell: the 8-line shapes (7-7 and 4-7) doubled.
inline constexpr int normal_cursor_first_line = 14;
inline constexpr int tall_cursor_first_line = 8;
inline constexpr int cursor_last_line = 15;

// When the picture next changes by blinking alone, at or after a time; none while nothing
// on it blinks (no blinking character, the cursor hidden), so nothing needs waking.
std::optional<int64_t> next_blink_change(const ScreenPicture& picture, int64_t microseconds);

// A colour 0-15 as an opaque ARGB8888 pixel.
inline uint32_t argb_pixel(int colour) {
    return 0xFF000000u | pc_palette[static_cast<std::size_t>(colour) & 0x0F];
}

// A rectangle of cells, rows and columns counted from 1; empty when it holds none.
struct CellArea {
    int first_row = 1;
    int first_column = 1;
    int last_row = 0;
    int last_column = 0;
    bool empty() const { return last_row < first_row || last_column < first_column; }
    bool operator==(const CellArea&) const = default;
};
inline constexpr CellArea whole_screen = {1, 1, screen_rows, screen_columns};

// The cells that look different in the two pictures at their blink phases (glyph, colours,
// a blinking glyph shown or not, the cursor's lines on them), as the smallest area holding
// them all.
CellArea changed_cells(const ScreenPicture& before, BlinkPhases before_phases,
                       const ScreenPicture& after, BlinkPhases after_phases);

// The 720x400 ARGB8888 pixels of the picture, row after row: pixels holds raster_pixels.
// The border is not part of it: it is the colour around the picture (argb_pixel(border)).
void rasterise(const ScreenPicture& picture, const VgaFont& font, BlinkPhases phases,
               std::span<uint32_t> pixels);

// The same for the cells of an area alone; the other pixels are left as they are.
void rasterise_area(const ScreenPicture& picture, const VgaFont& font, BlinkPhases phases,
                    CellArea area, std::span<uint32_t> pixels);

}  // namespace kax
