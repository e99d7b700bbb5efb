#include "backends/terminal/screen_painter.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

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

// mlterm ignores a whole SGR with more parameters than this.
constexpr int most_sgr_parameters = 10;
constexpr int sgr_blink = 5;
constexpr int sgr_blink_off = 25;
constexpr int sgr_bold = 1;
constexpr int sgr_foreground = 30;
constexpr int sgr_bright_foreground = 90;
constexpr int sgr_background = 40;
constexpr int sgr_rgb_foreground = 38;
constexpr int sgr_rgb_background = 48;
constexpr int sgr_rgb_form = 2;

void append_number(std::string& out, int n) {
    out += std::to_string(n);
}

// SGR parameters in groups that stay together, as few sequences as the limit allows.
class SgrWriter {
  public:
    explicit SgrWriter(std::string& out) : out_(out) {}
    SgrWriter(const SgrWriter&) = delete;
    SgrWriter& operator=(const SgrWriter&) = delete;
    ~SgrWriter() { close(); }

    void add(std::initializer_list<int> group) {
        const int size = static_cast<int>(group.size());
        if (count_ > 0 && count_ + size > most_sgr_parameters) close();
        out_ += count_ == 0 ? "\x1b[" : ";";
        bool first = true;
        for (const int n : group) {
            if (!std::exchange(first, false)) out_ += ';';
            append_number(out_, n);
        }
        count_ += size;
    }

  private:
    void close() {
        if (count_ > 0) out_ += 'm';
        count_ = 0;
    }
    std::string& out_;
    int count_ = 0;
};

void add_rgb(SgrWriter& sgr, int layer, uint32_t rgb) {
    sgr.add({layer, sgr_rgb_form, static_cast<int>((rgb >> 16) & 0xFF),
             static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)});
}

void add_foreground(SgrWriter& sgr, const TerminalTraits& terminal, int fg) {
    if (terminal.colour == ColourMode::direct) {
        add_rgb(sgr, sgr_rgb_foreground, pc_palette[fg]);
    } else if (terminal.bright_by_bold) {
        if (fg & bright_bit) sgr.add({sgr_bold});
        sgr.add({sgr_foreground + ansi_of_pc[fg & 7]});
    } else {
        const int base = (fg & bright_bit) ? sgr_bright_foreground : sgr_foreground;
        sgr.add({base + ansi_of_pc[fg & 7]});
    }
}

void add_background(SgrWriter& sgr, const TerminalTraits& terminal, int bg) {
    if (terminal.colour == ColourMode::direct) {
        add_rgb(sgr, sgr_rgb_background, pc_palette[bg]);
    } else {
        sgr.add({sgr_background + ansi_of_pc[bg]});
    }
}

// What the terminal's colours are known to be while drawing.
enum class PenColours : uint8_t {
    unknown,    // whatever was left there: reset first
    reset,      // the terminal's defaults: every part must be set
    attribute,  // the pen's attribute
};

// The SGR that takes the terminal from the pen's colours to the attribute's: only the parts
// that differ, except where bold stands for bright (bold is reset with everything else).
void append_sgr(std::string& out, const TerminalTraits& terminal, PenColours colours, uint8_t from,
                uint8_t attribute) {
    const int fg = foreground_of(attribute);
    const int bg = background_of(attribute);
    const bool blink = blinking(attribute);
    const bool whole = colours != PenColours::attribute || terminal.bright_by_bold;
    SgrWriter sgr(out);
    if (colours == PenColours::unknown || (whole && colours == PenColours::attribute)) sgr.add({0});
    if (whole || fg != foreground_of(from)) add_foreground(sgr, terminal, fg);
    if (whole || bg != background_of(from)) add_background(sgr, terminal, bg);
    if (whole ? blink : blink != blinking(from)) sgr.add({blink ? sgr_blink : sgr_blink_off});
}

// The attribute whose background is the border colour, for the margin.
uint8_t border_attribute(uint8_t border) {
    return attribute_of(0, border, false);
}

// CUP, in its short forms where the row or the column is the first.
void append_move(std::string& out, int row, int column) {
    out += "\x1b[";
    if (row != 1 || column != 1) append_number(out, row);
    if (column != 1) {
        out += ';';
        append_number(out, column);
    }
    out += 'H';
}

// CUF: on along the row.
void append_forward(std::string& out, int columns) {
    out += "\x1b[";
    if (columns != 1) append_number(out, columns);
    out += 'C';
}

// Latin-1 letters and signs that East Asian terminals may draw two columns wide.
bool latin1_of_ambiguous_width(char32_t cp) {
    constexpr std::string_view ambiguous =
        "\xA1\xA4\xA7\xA8\xAA\xAD\xAE\xB0\xB1\xB2\xB3\xB4\xB6\xB7\xB8\xB9\xBA\xBC\xBD\xBE\xBF"
        "\xC6\xD0\xD7\xD8\xDE\xDF\xE0\xE1\xE6\xE8\xE9\xEA\xEC\xED\xF0\xF2\xF3\xF7\xF8\xF9"
        "\xFA\xFC\xFE";
    return cp >= 0xA0 && cp <= 0xFF &&
           ambiguous.find(static_cast<char>(static_cast<uint8_t>(cp))) != std::string_view::npos;
}

// The glyph's ASCII stand-in is drawn: an 8-bit terminal, or one that draws characters of
// ambiguous width two wide (the box, shade and block characters, the Greek letters, the
// arrows and symbols of the low codes are all above U+00FF).
bool drawn_as_ascii(const TerminalTraits& terminal, uint8_t glyph) {
    if (terminal.ascii_only) return true;
    const char32_t cp = cp437_to_unicode[glyph];
    return terminal.ambiguous_wide && (cp > 0xFF || latin1_of_ambiguous_width(cp));
}

}  // namespace

void append_glyph(std::string& out, uint8_t glyph, const TerminalTraits& terminal) {
    if (drawn_as_ascii(terminal, glyph)) {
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

namespace {

constexpr int console_cursor_default = 0;
constexpr int console_cursor_underline = 2;
constexpr int console_cursor_block = 6;

void append_console_cursor(std::string& out, int form) {
    out += "\x1b[?";
    append_number(out, form);
    out += 'c';
}

void append_decscusr(std::string& out, int shape) {
    out += "\x1b[";
    append_number(out, shape);
    out += " q";
}

void append_cursor_shape(std::string& out, const TerminalTraits& terminal, CursorShape shape) {
    const bool tall = shape == CursorShape::tall;
    if (terminal.cursor_form == CursorForm::linux_console) {
        append_console_cursor(out, tall ? console_cursor_block : console_cursor_underline);
    } else {
        append_decscusr(out, tall ? cursor_shape_blinking_block : cursor_shape_blinking_underline);
    }
}

struct Pen {
    int row = 0;  // 0: unknown
    int column = 0;
    PenColours colours = PenColours::unknown;
    uint8_t attribute = 0;  // with PenColours::attribute
};

// The pen draws the cell as it should look without a new SGR.
bool pen_fits(const Pen& pen, const Cell& c) {
    if (pen.colours != PenColours::attribute) return false;
    if (glyph_without_pixels(c.glyph))
        return background_of(pen.attribute) == background_of(c.attribute);
    return pen.attribute == c.attribute;
}

std::size_t glyph_bytes(uint8_t glyph, const TerminalTraits& terminal) {
    return drawn_as_ascii(terminal, glyph) ? 1 : cp437_utf8(glyph).size();
}

// What one row of a paint needs to know about the cells.
struct RowPlan {
    const Cell* cells;     // the new row, columns 1..80 at [0..79]
    const Cell* drawn;     // what the terminal shows there; null: unknown
    int columns;           // how many of them the terminal shows
    int terminal_columns;  // the terminal's width
    bool may_erase_tail;   // erasing to the end of the line shows the right colour
};

bool needs_drawing(const RowPlan& row, int column) {
    return row.drawn == nullptr || !cells_look_alike(row.drawn[column - 1], row.cells[column - 1]);
}

// The first column from which every cell to the row's end is blank on one background.
int blank_tail(const RowPlan& row) {
    int tail = row.columns + 1;
    while (tail > 1) {
        const Cell& c = row.cells[tail - 2];
        if (!glyph_without_pixels(c.glyph)) break;
        if (tail <= row.columns &&
            background_of(c.attribute) != background_of(row.cells[tail - 1].attribute)) {
            break;
        }
        --tail;
    }
    return tail;
}

bool moves_forward(const Pen& pen, int row, int column) {
    return pen.row == row && pen.column > 0 && column > pen.column;
}

void move_pen(std::string& out, Pen& pen, int row, int column) {
    if (moves_forward(pen, row, column)) {
        append_forward(out, column - pen.column);
    } else if (pen.row != row || pen.column != column) {
        append_move(out, row, column);
    }
    pen.row = row;
    pen.column = column;
}

std::size_t move_bytes(const Pen& pen, int row, int column) {
    std::string move;
    Pen moved = pen;
    move_pen(move, moved, row, column);
    return move.size();
}

void set_pen_attribute(std::string& out, Pen& pen, const TerminalTraits& terminal,
                       uint8_t attribute) {
    append_sgr(out, terminal, pen.colours, pen.attribute, attribute);
    pen.colours = PenColours::attribute;
    pen.attribute = attribute;
}

void set_pen(std::string& out, Pen& pen, const TerminalTraits& terminal, const Cell& c) {
    if (!pen_fits(pen, c)) set_pen_attribute(out, pen, terminal, c.attribute);
}

// Cells between the pen and the next cell to draw that are cheaper to write again than
// to jump over with a cursor move.
bool cheaper_to_write_through(const RowPlan& row, const Pen& pen, const TerminalTraits& terminal,
                              int r, int target) {
    if (pen.row != r || pen.column == 0 || pen.column >= target) return false;
    std::size_t bytes = 0;
    for (int c = pen.column; c < target; ++c) {
        if (!pen_fits(pen, row.cells[c - 1])) return false;
        bytes += glyph_bytes(row.cells[c - 1].glyph, terminal);
    }
    return bytes < move_bytes(pen, r, target);
}

void advance_pen(Pen& pen, int column, const RowPlan& row) {
    // With autowrap off the last column keeps the cursor where it is.
    pen.column = column < row.terminal_columns ? column + 1 : 0;
}

// Draws the row up to its blank tail, where an erase may draw that; returns the first column
// of the tail that needs drawing, if any.
std::optional<int> paint_row(std::string& out, Pen& pen, const TerminalTraits& terminal, int r,
                             const RowPlan& row) {
    const int tail = row.may_erase_tail ? blank_tail(row) : row.columns + 1;
    int c = 1;
    while (c < tail) {
        if (!needs_drawing(row, c)) {
            ++c;
            continue;
        }
        if (cheaper_to_write_through(row, pen, terminal, r, c)) c = pen.column;
        move_pen(out, pen, r, c);
        const Cell& cell = row.cells[c - 1];
        set_pen(out, pen, terminal, cell);
        append_glyph(out, cell.glyph, terminal);
        advance_pen(pen, c, row);
        ++c;
    }
    for (int t = tail; t <= row.columns; ++t) {
        if (needs_drawing(row, t)) return t;
    }
    return std::nullopt;
}

bool blank_on(const Cell& c, int background) {
    return glyph_without_pixels(c.glyph) && background_of(c.attribute) == background;
}

// The first row of the grid's blank end: from that row's blank tail to the last row every
// cell is blank on one background, so one erase below draws it all. It erases whatever lies
// right of and below the grid as well, so that must show the border in that colour. rows + 1
// where there is none.
int blank_end_row(const ScreenPicture& picture, int rows, int columns, bool margin,
                  int border_background) {
    if (rows < 1 || columns < 1) return rows + 1;
    const Cell* last_row = &picture.cells[cell_index(rows, 1)];
    const int background = background_of(last_row[columns - 1].attribute);
    if (margin && background != border_background) return rows + 1;
    for (int r = rows; r >= 1; --r) {
        const Cell* cells = &picture.cells[cell_index(r, 1)];
        const bool whole = std::all_of(cells, cells + columns,
                                       [&](const Cell& c) { return blank_on(c, background); });
        if (whole) continue;
        // A row of its own before the blank end: its tail, if any, on the same background.
        return blank_on(cells[columns - 1], background) ? r : r + 1;
    }
    return 1;
}

// Blanks from the pen to the end of the row: an erase where it takes the pen's colour,
// else spaces.
void blank_to_end(std::string& out, const TerminalTraits& terminal, int from, int columns) {
    if (terminal.background_erase) {
        out += erase_line_right;
    } else {
        out.append(static_cast<std::size_t>(columns - from + 1), ' ');
    }
}

// Fills what lies right of and below the grid with the border colour.
void draw_margin(std::string& out, Pen& pen, const TerminalTraits& terminal, uint8_t border,
                 TerminalSize size) {
    if (size.columns <= screen_columns && size.rows <= screen_rows) return;
    set_pen_attribute(out, pen, terminal, border_attribute(border));
    if (size.columns > screen_columns) {
        for (int r = 1; r <= std::min(size.rows, screen_rows); ++r) {
            append_move(out, r, screen_columns + 1);
            blank_to_end(out, terminal, screen_columns + 1, size.columns);
        }
    }
    if (size.rows > screen_rows) {
        append_move(out, screen_rows + 1, 1);
        if (terminal.background_erase) {
            out += erase_screen_below;
        } else {
            for (int r = screen_rows + 1; r <= size.rows; ++r) {
                if (r > screen_rows + 1) append_move(out, r, 1);
                blank_to_end(out, terminal, 1, size.columns);
            }
        }
    }
    pen.row = 0;
}

// Drawing the whole grid where an erase takes the current colour: the whole terminal is
// erased in the colours of the grid's first cell, and only what differs from that blank
// screen is drawn. What the terminal shows after the erase.
ScreenPicture erase_whole(std::string& out, Pen& pen, const TerminalTraits& terminal,
                          const ScreenPicture& picture) {
    ScreenPicture erased;
    // In the first cell's colours: a blank's foreground shows nothing, but what the terminal
    // draws there later (a cursor, say) takes it.
    const auto blank = static_cast<uint8_t>(picture.cells[0].attribute & ~blink_attribute_bit);
    for (Cell& c : erased.cells) c = Cell{' ', blank};
    erased.border = picture.border;
    move_pen(out, pen, 1, 1);
    set_pen_attribute(out, pen, terminal, blank);
    out += erase_screen_below;
    return erased;
}

}  // namespace

namespace {

bool looks_alike_everywhere(const ScreenPicture& a, const ScreenPicture& b) {
    if (!(a.cursor == b.cursor) || a.border != b.border) return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        if (!cells_look_alike(a.cells[i], b.cells[i])) return false;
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
    if (painter.terminal.blink_by_timer && picture_blinks(given))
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
    // Every paint ends with the colours reset; only a whole one may find others there.
    Pen pen;
    if (!whole) pen.colours = PenColours::reset;
    const TerminalTraits& terminal = painter.terminal;
    // What the terminal shows before the rows are drawn; none: unknown, every cell is drawn.
    std::optional<ScreenPicture> erased;
    if (whole && terminal.background_erase) erased = erase_whole(out, pen, terminal, picture);
    const int border_background = picture.border & background_colour_mask;
    const bool margin_erased =
        erased && background_of(erased->cells[0].attribute) == border_background;
    if (whole && !margin_erased) draw_margin(out, pen, terminal, picture.border, size);
    const ScreenPicture* before = whole ? (erased ? &*erased : nullptr) : &*painter.drawn;
    const bool margin = size.columns > screen_columns || size.rows > screen_rows;
    const int erase_below_from =
        terminal.background_erase ? blank_end_row(picture, rows, columns, margin, border_background)
                                  : rows + 1;
    bool erased_below = false;
    for (int r = 1; r <= rows; ++r) {
        const Cell* cells = &picture.cells[cell_index(r, 1)];
        // Erasing also paints what lies right of the grid: only where that shows the
        // same colour (or there is nothing right of the grid).
        const bool may_erase_tail =
            terminal.background_erase &&
            (size.columns <= screen_columns ||
             background_of(cells[columns - 1].attribute) == border_background);
        const Cell* drawn = before ? &before->cells[cell_index(r, 1)] : nullptr;
        const RowPlan row{cells, drawn, columns, size.columns, may_erase_tail};
        const std::optional<int> tail_change = paint_row(out, pen, terminal, r, row);
        if (!tail_change || erased_below) continue;
        // The blank end of the row changed: one erase in its colour, to the end of the row,
        // or at the grid's blank end to the end of the screen.
        move_pen(out, pen, r, *tail_change);
        set_pen(out, pen, terminal, cells[*tail_change - 1]);
        erased_below = r >= erase_below_from;
        out += erased_below ? erase_screen_below : erase_line_right;
    }
    // Reset colours before leaving: the terminal fills whatever it scrolls or erases with
    // the current background.
    if (pen.colours == PenColours::attribute) out += sgr_reset;
    const Cursor& cursor = picture.cursor;
    if (cursor.visible && cursor.shape != CursorShape::hidden) {
        append_move(out, std::clamp(cursor.row, 1, std::max(rows, 1)),
                    std::clamp(cursor.column, 1, std::max(columns, 1)));
        append_cursor_shape(out, terminal, cursor.shape);
        out += cursor_show;
    }
    painter.drawn = picture;
    painter.drawn_size = size;
    return out;
}

std::string hand_back_sequence(const TerminalTraits& terminal) {
    std::string out;
    out += sgr_reset;
    out += autowrap_on;
    if (terminal.cursor_form == CursorForm::linux_console) {
        append_console_cursor(out, console_cursor_default);
    } else {
        append_decscusr(out, terminal.cursor_shape_back);
    }
    out += cursor_show;
    return out;
}

namespace {

// The last row of the picture that shows anything: a glyph, or a background other than
// black. 0 when the page is empty.
int last_row_shown(const ScreenPicture& picture, int rows) {
    for (int r = rows; r >= 1; --r) {
        for (int c = 1; c <= screen_columns; ++c) {
            const Cell& cell = picture.cells[cell_index(r, c)];
            if (!glyph_without_pixels(cell.glyph) || background_of(cell.attribute) != 0) return r;
        }
    }
    return 0;
}

}  // namespace

std::string hand_back_after(const ScreenPainter& painter, const ScreenPicture& last,
                            TerminalSize size) {
    std::string out;
    out += sgr_reset;
    const int rows = std::min(size.rows, screen_rows);
    const int last_row = last_row_shown(painter.drawn ? *painter.drawn : last, rows);
    // What lies right of the page was painted in the border colour.
    if (size.columns > screen_columns) {
        for (int r = 1; r <= last_row; ++r) {
            append_move(out, r, screen_columns + 1);
            out += erase_line_right;
        }
    }
    if (last_row < size.rows) {
        append_move(out, last_row + 1, 1);
        out += erase_screen_below;
    } else {
        append_move(out, size.rows, 1);
        out += "\r\n";  // the page fills the terminal: the prompt's line scrolls in
    }
    out += hand_back_sequence(painter.terminal);
    return out;
}

}  // namespace kax
