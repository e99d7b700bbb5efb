/*
 * Reads a terminal's screen back into PC cells and tells where two pictures differ. cells_of goes
 * through the screen row by row and stops at the first cell that cell_at refuses, whose reason
 * becomes the error. difference looks at the cells first and at the cursor only when they all look
 * alike. Rows and columns count from 1 throughout.
 */
#include "screenshots/terminal_cells.hpp"

#include <algorithm>
#include <optional>

#include "platform/pc_display.hpp"
#include "text/cp437.hpp"

namespace kax::shots {

namespace {

constexpr int foreground_colours = 16;
// The attribute byte has three bits for the background, as its top bit is blink, so a bright
// colour such as #FF5555 is found as a foreground but not as a background.
constexpr int background_colours = 8;

// Only an exact match counts: #AA0000 is found, #AB0000 is not.
std::optional<int> palette_index(uint32_t rgb, int colours) {
    for (int i = 0; i < colours; ++i) {
        if (pc_palette[static_cast<std::size_t>(i)] == rgb) return i;
    }
    return std::nullopt;
}

std::string where(int row, int column) {
    return "cell " + std::to_string(row) + "," + std::to_string(column) + ": ";
}

// Goes from the highest digit down and keeps leading zeros: 0x04 in two digits is shifted by 4,
// then by 0, and gives 04.
std::string hex(uint32_t value, int digits) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += hex_digits[(value >> shift) & 0x0F];
    }
    return out;
}

std::string colour(uint32_t rgb) {
    return '#' + hex(rgb, 6);
}

// The cell as glyph and attribute, or what keeps it from being one.
std::optional<Cell> cell_at(const test::VtermScreen& screen, int row, int column,
                            std::string& error) {
    const VTermScreenCell cell = screen.cell(row, column);
    const std::optional<uint8_t> glyph = unicode_to_cp437(screen.glyph(row, column));
    const std::optional<int> fg = palette_index(screen.foreground(row, column), foreground_colours);
    const std::optional<int> bg = palette_index(screen.background(row, column), background_colours);
    // The first reason that applies is the one reported: glyph, then colours, then attributes.
    if (!glyph) {
        error = where(row, column) + "U+" + hex(screen.glyph(row, column), 4) +
                " has no code page 437 glyph";
    } else if (!fg || !bg) {
        error = where(row, column) + "colours " + colour(screen.foreground(row, column)) + " on " +
                colour(screen.background(row, column)) + " are not a PC foreground and background";
    } else if (cell.attrs.reverse || cell.attrs.bold || cell.attrs.underline || cell.attrs.italic ||
               cell.attrs.strike) {
        error = where(row, column) + "drawn with an attribute the PC screen has not";
    } else {
        // Blink is the one attribute carried over: foreground 12 on background 1, blinking,
        // becomes 0x80 | 0x10 | 0x0C.
        return Cell{*glyph, attribute_of(*fg, *bg, cell.attrs.blink != 0)};
    }
    return std::nullopt;
}

CursorShape shape_of(int vterm_shape) {
    return vterm_shape == VTERM_PROP_CURSORSHAPE_BLOCK ? CursorShape::tall : CursorShape::normal;
}

}  // namespace

TerminalCells cells_of(const test::VtermScreen& screen) {
    TerminalCells out;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const std::optional<Cell> cell = cell_at(screen, row, column, out.error);
            // The picture is then filled only up to this cell, so a caller has to look at the
            // error first.
            if (!cell) return out;
            out.picture.cells[cell_index(row, column)] = *cell;
        }
    }
    const auto [row, column] = screen.cursor();
    out.picture.cursor = {row, column, screen.cursor_visible(), shape_of(screen.cursor_shape())};
    return out;
}

std::string difference(const ScreenPicture& shown, const ScreenPicture& picture) {
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            const Cell& a = shown.cells[cell_index(row, column)];
            const Cell& b = picture.cells[cell_index(row, column)];
            // Not plain equality: a space with attribute 04 and one with 07 show the same black
            // cell.
            if (!cells_look_alike(a, b)) {
                return where(row, column) + "glyph " + hex(a.glyph, 2) + " attribute " +
                       hex(a.attribute, 2) + ", not " + hex(b.glyph, 2) + " " + hex(b.attribute, 2);
            }
        }
    }
    const auto described = [](const Cursor& c) {
        if (!c.visible) return std::string("hidden");
        // After a character in the last column the drawn cursor may stand at 81 where the
        // terminal's stays at 80; the cap makes both 80. A hidden cursor is described without its
        // place, so two hidden ones agree wherever they stand.
        return std::string(c.shape == CursorShape::tall ? "tall" : "normal") + " at " +
               std::to_string(c.row) + "," + std::to_string(std::min(c.column, screen_columns));
    };
    const std::string cursor = described(shown.cursor);
    const std::string wanted = described(picture.cursor);
    return cursor == wanted ? std::string() : "the cursor is " + cursor + ", not " + wanted;
}

std::string picture_rows(const ScreenPicture& picture) {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row) {
        std::string bytes;
        for (int column = 1; column <= screen_columns; ++column) {
            bytes += static_cast<char>(picture.cells[cell_index(row, column)].glyph);
        }
        // The bars make spaces at the end of a row visible in a message.
        out += '|';
        out += cp437_to_utf8(bytes);
        out += "|\n";
    }
    return out;
}

}  // namespace kax::shots
