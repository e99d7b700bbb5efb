#include "platform/raster.hpp"

#include <algorithm>
#include <cassert>

namespace kax {

namespace {

bool cursor_drawn(const Cursor& cursor) {
    return cursor.visible && cursor.shape != CursorShape::hidden;
}

void draw_cell(const Cell& cell, const VgaFont& font, bool glyph_shown, uint32_t* top_left) {
    const uint32_t foreground = argb_pixel(foreground_of(cell.attribute));
    const uint32_t background = argb_pixel(background_of(cell.attribute));
    const bool ninth_repeats =
        cell.glyph >= line_graphics_first && cell.glyph <= line_graphics_last;
    const GlyphRows& rows = font.glyphs[cell.glyph];
    for (int line = 0; line < cell_height; ++line) {
        const unsigned bits = glyph_shown ? rows[line] : 0;
        uint32_t* out = top_left + line * raster_width;
        for (int x = 0; x < glyph_width; ++x) {
            out[x] = (bits & (0x80u >> x)) ? foreground : background;
        }
        out[glyph_width] = ninth_repeats && (bits & 0x01u) ? foreground : background;
    }
}

// The cursor across the whole cell, in the foreground colour of the cell under it.
void draw_cursor(const ScreenPicture& picture, std::span<uint32_t> pixels) {
    const Cursor& cursor = picture.cursor;
    const int row = std::clamp(cursor.row, 1, screen_rows);
    const int column = std::clamp(cursor.column, 1, screen_columns);  // 81 shows as 80
    const uint32_t colour =
        argb_pixel(foreground_of(picture.cells[cell_index(row, column)].attribute));
    const int first =
        cursor.shape == CursorShape::tall ? tall_cursor_first_line : normal_cursor_first_line;
    for (int line = first; line <= cursor_last_line; ++line) {
        const auto at = static_cast<std::size_t>(((row - 1) * cell_height + line) * raster_width +
                                                 (column - 1) * cell_width);
        std::fill_n(pixels.begin() + at, cell_width, colour);
    }
}

}  // namespace

std::optional<int64_t> next_blink_change(const ScreenPicture& picture, int64_t microseconds) {
    int64_t period = 0;
    if (cursor_drawn(picture.cursor)) {
        period = cursor_blink_frames;
    } else if (picture_blinks(picture)) {
        period = character_blink_frames;
    } else {
        return std::nullopt;
    }
    return next_blink_turn(microseconds, period);
}

void rasterise(const ScreenPicture& picture, const VgaFont& font, BlinkPhases phases,
               std::span<uint32_t> pixels) {
    assert(pixels.size() == static_cast<std::size_t>(raster_pixels));
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& cell = picture.cells[cell_index(row, column)];
            const bool blinks = blinking(cell.attribute);
            const auto at = static_cast<std::size_t>((row - 1) * cell_height * raster_width +
                                                     (column - 1) * cell_width);
            draw_cell(cell, font, !blinks || phases.characters_shown, pixels.data() + at);
        }
    }
    if (cursor_drawn(picture.cursor) && phases.cursor_shown) draw_cursor(picture, pixels);
}

}  // namespace kax
