#include "backends/terminal/screen_painter.hpp"

#include <algorithm>
#include <array>

#include "backends/terminal/ascii_glyphs.hpp"
#include "text/cp437.hpp"

namespace kax {

namespace {

constexpr std::string_view autowrap_off = "\x1b[?7l";
constexpr std::string_view autowrap_on = "\x1b[?7h";
constexpr std::string_view cursor_hide = "\x1b[?25l";
constexpr std::string_view cursor_show = "\x1b[?25h";
constexpr std::string_view sgr_reset = "\x1b[0m";
constexpr std::string_view erase_line_right = "\x1b[K";
constexpr std::string_view erase_screen_below = "\x1b[J";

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
    const int fg = foreground_of(attribute);
    const int bg = background_of(attribute);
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
    if (blinking(attribute)) out += ";5";
    out += 'm';
}

// The attribute whose background is the border colour, for the margin.
uint8_t border_attribute(uint8_t border) {
    return attribute_of(0, border, false);
}

void append_move(std::string& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}

void append_glyph(std::string& out, uint8_t glyph, bool ascii_only) {
    if (ascii_only) {
        out += cp437_ascii[glyph];
        return;
    }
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

// Glyphs that show nothing but their background.
bool is_blank(uint8_t glyph) {
    return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF;
}

// Two cells look alike when they are the same, or both blank on the same background:
// a blank's foreground and blink show nothing.
bool looks_alike(const Cell& a, const Cell& b) {
    if (a == b) return true;
    return is_blank(a.glyph) && is_blank(b.glyph) &&
           background_of(a.attribute) == background_of(b.attribute);
}

// The pen draws the cell as it should look without a new SGR.
bool pen_fits(const Pen& pen, const Cell& c) {
    if (!pen.attribute) return false;
    if (is_blank(c.glyph)) return background_of(*pen.attribute) == background_of(c.attribute);
    return *pen.attribute == c.attribute;
}

std::size_t glyph_bytes(uint8_t glyph, bool ascii_only) {
    return ascii_only ? 1 : cp437_utf8(glyph).size();
}

// What one row of a paint needs to know about the cells.
struct RowPlan {
    const Cell* cells;     // the new row, columns 1..80 at [0..79]
    const Cell* drawn;     // what the terminal shows there; null: unknown
    int columns;           // how many of them the terminal shows
    int terminal_columns;  // the terminal's width
    bool may_erase_tail;   // erasing to the end of the line shows the right colour
    bool ascii_only;       // glyphs as their ASCII stand-ins
};

bool needs_drawing(const RowPlan& row, int column) {
    return row.drawn == nullptr || !looks_alike(row.drawn[column - 1], row.cells[column - 1]);
}

// The first column from which every cell to the row's end is blank on one background.
int blank_tail(const RowPlan& row) {
    int tail = row.columns + 1;
    while (tail > 1) {
        const Cell& c = row.cells[tail - 2];
        if (!is_blank(c.glyph)) break;
        if (tail <= row.columns &&
            background_of(c.attribute) != background_of(row.cells[tail - 1].attribute)) {
            break;
        }
        --tail;
    }
    return tail;
}

void move_pen(std::string& out, Pen& pen, int row, int column) {
    if (pen.row != row || pen.column != column) append_move(out, row, column);
    pen.row = row;
    pen.column = column;
}

void set_pen(std::string& out, Pen& pen, ColourMode mode, const Cell& c) {
    if (pen_fits(pen, c)) return;
    append_sgr(out, mode, c.attribute);
    pen.attribute = c.attribute;
}

// Cells between the pen and the next cell to draw that are cheaper to write again than
// to jump over with a cursor move.
bool cheaper_to_write_through(const RowPlan& row, const Pen& pen, int r, int target) {
    if (pen.row != r || pen.column == 0 || pen.column >= target) return false;
    std::size_t bytes = 0;
    for (int c = pen.column; c < target; ++c) {
        if (!pen_fits(pen, row.cells[c - 1])) return false;
        bytes += glyph_bytes(row.cells[c - 1].glyph, row.ascii_only);
    }
    const std::size_t move_bytes = 4 + std::to_string(r).size() + std::to_string(target).size();
    return bytes < move_bytes;
}

void advance_pen(Pen& pen, int column, const RowPlan& row) {
    // With autowrap off the last column keeps the cursor where it is.
    pen.column = column < row.terminal_columns ? column + 1 : 0;
}

void paint_row(std::string& out, Pen& pen, ColourMode mode, int r, const RowPlan& row) {
    const int tail = row.may_erase_tail ? blank_tail(row) : row.columns + 1;
    int c = 1;
    while (c < tail) {
        if (!needs_drawing(row, c)) {
            ++c;
            continue;
        }
        if (cheaper_to_write_through(row, pen, r, c)) c = pen.column;
        move_pen(out, pen, r, c);
        const Cell& cell = row.cells[c - 1];
        set_pen(out, pen, mode, cell);
        append_glyph(out, cell.glyph, row.ascii_only);
        advance_pen(pen, c, row);
        ++c;
    }
    // The blank end of the row, if any of it changed: one erase in its colour.
    for (int t = tail; t <= row.columns; ++t) {
        if (!needs_drawing(row, t)) continue;
        move_pen(out, pen, r, t);
        set_pen(out, pen, mode, row.cells[t - 1]);
        out += erase_line_right;
        break;
    }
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

namespace {

// Drawing the whole grid: when every row from this one down is blank on one background,
// one erase below paints them all (and what lies below and right, where that shows the same).
bool erase_rest(std::string& out, Pen& pen, ColourMode mode, const ScreenPicture& picture, int row,
                int rows, TerminalSize size) {
    const Cell& first = picture.cells[cell_index(row, 1)];
    for (int i = cell_index(row, 1); i < cell_index(rows + 1, 1); ++i) {
        if (!looks_alike(picture.cells[static_cast<std::size_t>(i)], first)) return false;
    }
    if (!is_blank(first.glyph)) return false;
    const bool margin = size.columns > screen_columns || size.rows > screen_rows;
    if (margin && background_of(first.attribute) != (picture.border & background_colour_mask))
        return false;
    move_pen(out, pen, row, 1);
    set_pen(out, pen, mode, first);
    out += erase_screen_below;
    return true;
}

bool looks_alike_everywhere(const ScreenPicture& a, const ScreenPicture& b) {
    if (!(a.cursor == b.cursor) || a.border != b.border) return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (!looks_alike(a.cells[i], b.cells[i])) return false;
    }
    return true;
}

// The picture as a terminal without SGR 5 must be sent it: no blink bits, and in the hidden
// half of the blink the blinking cells show their background alone.
ScreenPicture blink_drawn(const ScreenPicture& picture, bool hidden) {
    ScreenPicture out = picture;
    for (Cell& c : out.cells) {
        if (!blinking(c.attribute)) continue;
        c.attribute &= static_cast<uint8_t>(~blink_attribute_bit);
        if (hidden) c.glyph = ' ';
    }
    return out;
}

}  // namespace

std::string paint(ScreenPainter& painter, const ScreenPicture& given, TerminalSize size) {
    std::optional<ScreenPicture> blink;
    if (painter.blink_by_timer && picture_blinks(given))
        blink = blink_drawn(given, painter.blink_hidden);
    const ScreenPicture& picture = blink ? *blink : given;
    const bool whole =
        !painter.drawn || !(painter.drawn_size == size) || painter.drawn->border != picture.border;
    if (!whole && looks_alike_everywhere(*painter.drawn, picture)) return {};
    const int rows = std::min(size.rows, screen_rows);
    const int columns = std::min(size.columns, screen_columns);
    std::string out;
    out += cursor_hide;
    if (whole) out += autowrap_off;
    Pen pen;
    if (whole) draw_margin(out, pen, painter.mode, picture.border, size);
    const int border_background = picture.border & background_colour_mask;
    for (int r = 1; r <= rows; ++r) {
        if (whole && erase_rest(out, pen, painter.mode, picture, r, rows, size)) break;
        const Cell* cells = &picture.cells[cell_index(r, 1)];
        // Erasing also paints what lies right of the grid: only where that shows the
        // same colour (or there is nothing right of the grid).
        const bool may_erase_tail =
            size.columns <= screen_columns ||
            background_of(cells[columns - 1].attribute) == border_background;
        const Cell* drawn = whole ? nullptr : &painter.drawn->cells[cell_index(r, 1)];
        const RowPlan row{cells, drawn, columns, size.columns, may_erase_tail, painter.ascii_only};
        paint_row(out, pen, painter.mode, r, row);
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
