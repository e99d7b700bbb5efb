#include "platform/terminal/screen_painter.hpp"

#include <algorithm>
#include <array>

#include "platform/cp437.hpp"

namespace kax {

namespace {

constexpr std::string_view autowrap_off = "\x1b[?7l";
constexpr std::string_view autowrap_on = "\x1b[?7h";
constexpr std::string_view cursor_hide = "\x1b[?25l";
constexpr std::string_view cursor_show = "\x1b[?25h";
constexpr std::string_view sgr_reset = "\x1b[0m";
constexpr std::string_view erase_line_right = "\x1b[K";
constexpr std::string_view erase_screen_below = "\x1b[J";

constexpr uint8_t blink_bit = 0x80;
constexpr int foreground_mask = 0x0F;
constexpr int background_shift = 4;
constexpr int background_mask = 0x07;
constexpr int bright_bit = 0x08;

// PC colour number -> ANSI colour number (the PC counts blue first, ANSI red first).
constexpr std::array<int, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

void append_rgb(std::string& out, int layer, uint32_t rgb) {
    out += ';';
    append_number(out, layer);
    out += ";2;";
    append_number(out, static_cast<int>((rgb >> 16) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(rgb & 0xFF));
}

// One complete SGR for an attribute, starting from a reset so nothing lingers.
void append_sgr(std::string& out, ColourMode mode, uint8_t attribute) {
    const int fg = attribute & foreground_mask;
    const int bg = (attribute >> background_shift) & background_mask;
    out += "\x1b[0";
    if (mode == ColourMode::direct) {
        append_rgb(out, 38, pc_palette[fg]);
        append_rgb(out, 48, pc_palette[bg]);
    } else {
        if (fg & bright_bit) out += ";1";  // bold is bright on the console
        out += ';';
        append_number(out, 30 + ansi_of_pc[fg & 7]);
        out += ';';
        append_number(out, 40 + ansi_of_pc[bg]);
    }
    if (attribute & blink_bit) out += ";5";
    out += 'm';
}

// The attribute whose background is the border colour, for the margin.
uint8_t border_attribute(uint8_t border) {
    return static_cast<uint8_t>((border & background_mask) << background_shift);
}

void append_move(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

void append_glyph(std::string& out, uint8_t glyph) {
    const char32_t cp = cp437_to_unicode[glyph];
    // The table holds no control character; a stray one must still never reach the terminal.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
        out += ' ';
        return;
    }
    out += cp437_utf8(glyph);
}

void append_cursor_shape(std::string& out, ColourMode mode, CursorShape shape) {
    const bool tall = shape == CursorShape::tall;
    if (mode == ColourMode::ansi16) {
        out += tall ? "\x1b[?6c" : "\x1b[?2c";  // the console's own form
    } else {
        out += tall ? "\x1b[1 q" : "\x1b[3 q";  // blinking block, blinking underline
    }
}

struct Pen {
    int row = 0;  // 0: unknown
    int column = 0;
    std::optional<uint8_t> attribute;
};

void draw_cell(std::string& out, Pen& pen, ColourMode mode, int row, int column, const Cell& c,
               int terminal_columns) {
    if (pen.row != row || pen.column != column) append_move(out, row, column);
    if (pen.attribute != c.attribute) append_sgr(out, mode, c.attribute);
    append_glyph(out, c.glyph);
    pen.row = row;
    pen.attribute = c.attribute;
    // With autowrap off the last column keeps the cursor where it is.
    pen.column = column < terminal_columns ? column + 1 : 0;
}

// Fills what lies right of and below the grid with the border colour.
void draw_margin(std::string& out, Pen& pen, ColourMode mode, uint8_t border, TerminalSize size) {
    if (size.columns <= screen_columns && size.rows <= screen_rows) return;
    append_sgr(out, mode, border_attribute(border));
    pen.attribute = border_attribute(border);
    if (size.columns > screen_columns) {
        for (int r = 1; r <= std::min(size.rows, screen_rows); ++r) {
            append_move(out, r, screen_columns + 1);
            out += erase_line_right;
        }
    }
    if (size.rows > screen_rows) {
        append_move(out, screen_rows + 1, 1);
        out += erase_screen_below;
    }
    pen.row = 0;
}

}  // namespace

std::string paint(ScreenPainter& painter, const ScreenPicture& picture, TerminalSize size) {
    const bool whole =
        !painter.drawn || !(painter.drawn_size == size) || painter.drawn->border != picture.border;
    if (!whole && *painter.drawn == picture) return {};
    const int rows = std::min(size.rows, screen_rows);
    const int columns = std::min(size.columns, screen_columns);
    std::string out;
    out += cursor_hide;
    if (whole) out += autowrap_off;
    Pen pen;
    if (whole) draw_margin(out, pen, painter.mode, picture.border, size);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const Cell& cell = picture.cells[cell_index(r, c)];
            if (!whole && painter.drawn->cells[cell_index(r, c)] == cell) continue;
            draw_cell(out, pen, painter.mode, r, c, cell, size.columns);
        }
    }
    // Reset colours before leaving: the terminal fills whatever it scrolls or erases with
    // the current background.
    if (pen.attribute) out += sgr_reset;
    const Cursor& cursor = picture.cursor;
    if (cursor.visible && cursor.shape != CursorShape::hidden) {
        append_move(out, std::clamp(cursor.row, 1, std::max(rows, 1)),
                    std::clamp(cursor.column, 1, std::max(columns, 1)));
        append_cursor_shape(out, painter.mode, cursor.shape);
        out += cursor_show;
    }
    painter.drawn = picture;
    painter.drawn_size = size;
    return out;
}

std::string hand_back_sequence(ColourMode mode) {
    std::string out;
    out += sgr_reset;
    out += autowrap_on;
    out += mode == ColourMode::ansi16 ? "\x1b[?0c" : "\x1b[0 q";
    out += cursor_show;
    return out;
}

}  // namespace kax
