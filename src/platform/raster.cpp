/*
 * Turns a screen picture into 32-bit pixels and works out which cells need drawing again.
 * look_of() reduces a cell at a blink phase to what its pixels depend on; changed_cells() compares
 * these looks between two pictures, and rasterise_area() gives them to draw_cell(), so comparing
 * and drawing follow the same rules. next_blink_change() tells when an unchanged picture next
 * needs a look at its blink phases.
 */
#include "platform/raster.hpp"

#include <algorithm>
#include <cassert>

namespace kax {

namespace {

bool cursor_drawn(const Cursor& cursor) {
    return cursor.visible && cursor.shape != CursorShape::hidden;
}

// A cell as it shows at a blink phase: everything its pixels depend on.
struct CellLook {
    Cell cell;
    bool glyph_shown = true;
    int cursor_first_line = 0;  // 0: no cursor lines on it
    bool operator==(const CellLook&) const = default;
};

// The cursor's cell: column 81 shows as 80.
bool cursor_on(const Cursor& cursor, int row, int column) {
    return std::clamp(cursor.row, 1, screen_rows) == row &&
           std::clamp(cursor.column, 1, screen_columns) == column;
}

CellLook look_of(const ScreenPicture& picture, BlinkPhases phases, int row, int column) {
    CellLook look{picture.cells[cell_index(row, column)]};
    look.glyph_shown = !blinking(look.cell.attribute) || phases.characters_shown;
    const Cursor& cursor = picture.cursor;
    if (cursor_drawn(cursor) && phases.cursor_shown && cursor_on(cursor, row, column)) {
        look.cursor_first_line =
            cursor.shape == CursorShape::tall ? tall_cursor_first_line : normal_cursor_first_line;
    }
    return look;
}

// The cell's 9x16 pixels; the cursor's lines across the whole cell in its foreground colour.
void draw_cell(const CellLook& look, const VgaFont& font, uint32_t* top_left) {
    const Cell& cell = look.cell;
    const uint32_t foreground = argb_pixel(foreground_of(cell.attribute));
    const uint32_t background = argb_pixel(background_of(cell.attribute));
    const bool ninth_repeats =
        cell.glyph >= line_graphics_first && cell.glyph <= line_graphics_last;
    const GlyphRows& rows = font.glyphs[cell.glyph];
    for (int line = 0; line < cell_height; ++line) {
        uint32_t* out = top_left + line * raster_width;
        // Tested before the glyph, so the cursor covers the glyph's lower lines and shows even
        // while a blinking character is hidden.
        if (look.cursor_first_line != 0 && line >= look.cursor_first_line) {
            std::fill_n(out, cell_width, foreground);
            continue;
        }
        const unsigned bits = look.glyph_shown ? rows[line] : 0;
        for (int x = 0; x < glyph_width; ++x) {
            out[x] = (bits & (0x80u >> x)) ? foreground : background;
        }
        // The font has 8 columns and the cell 9. Line graphics repeat their rightmost pixel, so a
        // row of FF fills all nine and joins the next cell; other glyphs get a background gap.
        out[glyph_width] = ninth_repeats && (bits & 0x01u) ? foreground : background;
    }
}

}  // namespace

// A drawn cursor sets the period even when characters blink too; nullopt means nothing blinks, so
// no redraw is due for blinking.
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

CellArea changed_cells(const ScreenPicture& before, BlinkPhases before_phases,
                       const ScreenPicture& after, BlinkPhases after_phases) {
    // Starts inside out, so if nothing differs the first row stays past the last and
    // rasterise_area() draws nothing. Changes at row 2, column 5 and row 4, column 3 give rows 2
    // to 4, columns 3 to 5, unchanged cells between them included.
    CellArea area{screen_rows + 1, screen_columns + 1, 0, 0};
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            if (look_of(before, before_phases, row, column) ==
                look_of(after, after_phases, row, column)) {
                continue;
            }
            area.first_row = std::min(area.first_row, row);
            area.last_row = std::max(area.last_row, row);
            area.first_column = std::min(area.first_column, column);
            area.last_column = std::max(area.last_column, column);
        }
    }
    return area;
}

void rasterise(const ScreenPicture& picture, const VgaFont& font, BlinkPhases phases,
               std::span<uint32_t> pixels) {
    rasterise_area(picture, font, phases, whole_screen, pixels);
}

void rasterise_area(const ScreenPicture& picture, const VgaFont& font, BlinkPhases phases,
                    CellArea area, std::span<uint32_t> pixels) {
    // pixels is the whole raster even for a small area, because the offsets below count from the
    // screen's top left: row 2, column 3 starts 16 raster lines down and 18 pixels in.
    assert(pixels.size() == static_cast<std::size_t>(raster_pixels));
    for (int row = std::max(area.first_row, 1); row <= std::min(area.last_row, screen_rows);
         ++row) {
        for (int column = std::max(area.first_column, 1);
             column <= std::min(area.last_column, screen_columns); ++column) {
            const auto at = static_cast<std::size_t>((row - 1) * cell_height * raster_width +
                                                     (column - 1) * cell_width);
            draw_cell(look_of(picture, phases, row, column), font, pixels.data() + at);
        }
    }
}

}  // namespace kax
