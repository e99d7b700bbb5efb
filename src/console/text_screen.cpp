#include "console/text_screen.hpp"

#include <algorithm>

#include "console/streams.hpp"
#include "core/endings.hpp"
#include "core/messages.hpp"
#include "core/waits.hpp"
#include "platform/control_codes.hpp"
#include "platform/pc_display.hpp"

namespace kax {

namespace {

constexpr uint8_t space_glyph = 0x20;
constexpr int key_label_width = 8;
constexpr int key_label_count = 10;

Cell& cell_at(TextScreen& s, int row, int column) {
    return s.picture.cells[cell_index(row, column)];
}

Cursor& cursor(Runtime& rt) {
    return rt.screen.picture.cursor;
}

void fill_row(TextScreen& s, int row, uint8_t attribute) {
    for (int c = 1; c <= screen_columns; ++c) cell_at(s, row, c) = Cell{space_glyph, attribute};
}

// Rows 2-24 move up to rows 1-23; row 24 comes in blank; row 25 stays.
void scroll_viewport(TextScreen& s, uint8_t attribute) {
    auto& cells = s.picture.cells;
    // The ranges overlap, which std::copy allows because the destination starts before the source.
    // Row 24 still holds its old cells afterwards, so it is blanked separately.
    std::copy(cells.begin() + screen_columns, cells.begin() + viewport_last_row * screen_columns,
              cells.begin());
    fill_row(s, viewport_last_row, attribute);
}

void draw_key_line(TextScreen& s) {
    for (int k = 1; k <= key_label_count; ++k) {
        // Label 3 starts at column 17; ten labels of 8 columns fill the row exactly, the tenth
        // showing 10 in its first two cells.
        const int first = (k - 1) * key_label_width + 1;
        for (int c = first; c < first + key_label_width; ++c) {
            cell_at(s, screen_rows, c) = Cell{space_glyph, s.attribute};
        }
        if (k < 10) {
            cell_at(s, screen_rows, first).glyph = static_cast<uint8_t>('0' + k);
        } else {
            cell_at(s, screen_rows, first).glyph = '1';
            cell_at(s, screen_rows, first + 1).glyph = '0';
        }
    }
}

// The deferred steps of screen_open, run once by the first screen operation.
void first_operation(Runtime& rt) {
    TextScreen& s = rt.screen;
    if (s.operated) return;
    s.operated = true;
    if (!s.start.text_mode) {
        // The switch to a text mode clears the display.
        for (int r = 1; r <= screen_rows; ++r) fill_row(s, r, start_attribute);
        s.picture.cursor.row = 1;
        s.picture.cursor.column = 1;
    } else if (s.scroll_at_first_operation) {
        // The cursor is left alone: screen_open has already moved it from row 25 to row 24 to
        // match this scroll.
        scroll_viewport(s, start_attribute);
    }
    // The display always shows the standard palette: nothing to load here.
    s.picture.cursor.visible = false;
}

void write_glyph(Runtime& rt, uint8_t glyph) {
    // A glyph in column 80 leaves the cursor one past it, and the advance waits for the next
    // glyph. A text that ends exactly at the edge therefore does not scroll the screen by itself.
    if (cursor(rt).column == pending_wrap_column) new_line(rt);
    Cursor& c = cursor(rt);
    cell_at(rt.screen, c.row, c.column) = Cell{glyph, rt.screen.attribute};
    ++c.column;
}

// Stops at row 24, column 80, and never scrolls; from the pending-wrap position on an earlier row
// it goes to column 1 of the next.
void cursor_right(Cursor& c) {
    if (c.column < screen_columns) {
        ++c.column;
    } else if (c.row < viewport_last_row) {
        ++c.row;
        c.column = 1;
    }
}

void cursor_left(Cursor& c) {
    if (c.column > 1) {
        c.column = std::min(c.column - 1, screen_columns);
    } else if (c.row > 1 && c.row < screen_rows) {
        --c.row;
        c.column = screen_columns;
    }
}

// The column the fit rule counts from: the cursor's, or the stream's when standard
// output is not the console.
int fit_column(const Runtime& rt) {
    return rt.streams.output_redirected ? rt.streams.stream_column
                                        : rt.screen.picture.cursor.column;
}

void apply_fit_rule(Runtime& rt, std::size_t length) {
    const int column = fit_column(rt);
    // At column 75 six bytes still fit (81 - 75), so a text of seven starts on a new line. Column
    // 1 is exempt, as a longer text would gain only an empty line from the advance.
    if (column > 1 && static_cast<long>(length) > pending_wrap_column - column) {
        print_byte(rt, carriage_return_code);
    }
}

bool fits_in_one_step(const Runtime& rt, std::string_view text) {
    if (rt.streams.output_redirected) return false;
    const int column = rt.screen.picture.cursor.column;
    // A text too long even for a whole row fails here, so that print_byte can wrap it; the direct
    // path writes along one row and never wraps.
    if (static_cast<long>(text.size()) > pending_wrap_column - column) return false;
    return std::none_of(text.begin(), text.end(),
                        [](char b) { return static_cast<uint8_t>(b) < 0x20; });
}

}  // namespace

// Foreground 16-31 is colour foreground - 16, blinking; background 8-15 shows as 0-7.
uint8_t attribute_for(int foreground, int background) {
    return attribute_of(foreground, background, foreground >= 16);
}

void screen_open(Runtime& rt) {
    TextScreen& s = rt.screen;
    s.start = rt.platform.display.start_cursor();
    s.opened = true;
    s.operated = false;
    Cursor& c = s.picture.cursor;
    c.row = std::clamp(s.start.row, 1, screen_rows);
    c.column = std::clamp(s.start.column, 1, screen_columns);
    c.visible = s.start.shape != CursorShape::hidden;
    c.shape = s.start.shape;
    // Row 25 lies outside the scrolling rows, so output starts on row 24; the matching scroll
    // waits for the first operation, and without one screen_close presents nothing.
    if (c.row == screen_rows) {
        c.row = viewport_last_row;
        s.scroll_at_first_operation = true;
    }
    s.foreground = 7;
    s.background = 0;
    s.border = 0;
    s.attribute = start_attribute;
    s.key_line = false;
}

void screen_close(Runtime& rt) {
    TextScreen& s = rt.screen;
    if (!s.operated) return;
    s.foreground = 7;
    s.background = 0;
    s.border = 0;
    // Restored before the key line is erased, so row 25 is blanked in the start colours.
    s.attribute = start_attribute;
    if (s.key_line) {
        s.key_line = false;
        fill_row(s, screen_rows, s.attribute);
    }
    Cursor& c = s.picture.cursor;
    c.visible = true;
    c.shape = s.start.shape == CursorShape::hidden ? CursorShape::normal : s.start.shape;
    present_screen(rt);
}

void clear_screen(Runtime& rt) {
    first_operation(rt);
    TextScreen& s = rt.screen;
    for (int r = 1; r <= screen_rows; ++r) fill_row(s, r, s.attribute);
    if (s.key_line) draw_key_line(s);
    s.picture.cursor.row = 1;
    s.picture.cursor.column = 1;
}

void set_colour(Runtime& rt, std::initializer_list<std::optional<int>> values) {
    first_operation(rt);
    constexpr int limits[] = {31, 15, 15};  // foreground, background, border
    // Values are gathered in a copy and stored only after the whole list has passed; {20, none, 3}
    // changes foreground and border and keeps the background.
    int settings[] = {rt.screen.foreground, rt.screen.background, rt.screen.border};
    bool any = false;
    bool refused = false;
    int index = 0;
    for (const auto& value : values) {
        if (value) {
            any = true;
            // The index is tested first, so limits is not read past its end; a fourth value is
            // refused, while an omitted one is ignored.
            if (index >= 3 || *value < 0 || *value > 255 || *value > limits[index]) {
                refused = true;
            } else {
                settings[index] = *value;
            }
        }
        ++index;
    }
    if (!any || refused) stop_on_error(rt, illegal_function_call);
    TextScreen& s = rt.screen;
    s.foreground = settings[0];
    s.background = settings[1];
    s.border = settings[2];
    s.attribute = attribute_for(s.foreground, s.background);
    s.picture.border = static_cast<uint8_t>(s.border);
}

void print_text(Runtime& rt, std::string_view text) {
    first_operation(rt);
    apply_fit_rule(rt, text.size());
    if (fits_in_one_step(rt, text)) {
        // A string that fits and holds no control byte goes to the grid in one step.
        Cursor& c = cursor(rt);
        for (const char b : text) {
            cell_at(rt.screen, c.row, c.column++) =
                Cell{static_cast<uint8_t>(b), rt.screen.attribute};
        }
        show_printed_lines(rt, text);
        if (rt.streams.printer_echo) echo_to_printer(rt, text);
        return;
    }
    for (const char b : text) print_byte(rt, static_cast<uint8_t>(b));
}

// A text ending in column 80 gets one line advance, not two, because the pending wrap is dropped
// when new_line sets column 1.
void print_line(Runtime& rt, std::string_view text) {
    print_text(rt, text);
    print_byte(rt, carriage_return_code);
}

void print_byte(Runtime& rt, uint8_t byte) {
    first_operation(rt);
    if (rt.streams.output_redirected) {
        write_stream_byte(rt, byte);
        return;
    }
    put_char(rt, byte);
    const char b = static_cast<char>(byte);
    show_printed_lines(rt, std::string_view(&b, 1));
    if (rt.streams.printer_echo) echo_to_printer(rt, std::string_view(&b, 1));
}

void put_char(Runtime& rt, uint8_t byte) {
    first_operation(rt);
    Cursor& c = cursor(rt);
    switch (byte) {
        case bell_code:
            ring_bell(rt);
            return;
        case tab_code: {
            // At the pending-wrap position the spaces start on the next row.
            const int column = c.column == pending_wrap_column ? 1 : c.column;
            const int spaces = spaces_to_tab_stop(static_cast<std::size_t>(column - 1));
            // From column 78 the offset is 77, giving 3 spaces that end in column 80.
            for (int n = 0; n < spaces; ++n) write_glyph(rt, space_glyph);
            return;
        }
        case line_feed_code:
        // Both codes make a full line advance, so a CR LF pair sent through put_char moves down
        // two rows.
        case carriage_return_code:
            new_line(rt);
            return;
        case home_code:
            c.row = 1;
            c.column = 1;
            return;
        case form_feed_code:
            clear_screen(rt);
            return;
        case cursor_right_code:
            cursor_right(c);
            return;
        case cursor_left_code:
            cursor_left(c);
            return;
        case cursor_up_code:
            if (c.row > 1 && c.row < screen_rows) --c.row;
            return;
        case cursor_down_code:
            if (c.row < viewport_last_row) ++c.row;
            return;
        default:
            write_glyph(rt, byte);
            return;
    }
}

// On row 24 the picture moves instead of the cursor; from row 25 the cursor also comes back to row
// 24.
void new_line(Runtime& rt) {
    first_operation(rt);
    Cursor& c = cursor(rt);
    c.column = 1;
    if (c.row < viewport_last_row) {
        ++c.row;
    } else {
        scroll_viewport(rt.screen, rt.screen.attribute);
        c.row = viewport_last_row;
    }
}

void toggle_key_line(Runtime& rt) {
    first_operation(rt);
    TextScreen& s = rt.screen;
    s.key_line = !s.key_line;
    if (s.key_line) {
        draw_key_line(s);
    } else {
        fill_row(s, screen_rows, s.attribute);
    }
}

void teletype_char(Runtime& rt, uint8_t byte) {
    first_operation(rt);
    Cursor& c = cursor(rt);
    if (byte == carriage_return_code) {
        c.column = 1;
    } else if (byte == line_feed_code) {
        // new_line resets the column, so it is kept and put back: LF moves down only. Other
        // control codes are drawn as glyphs here.
        const int column = c.column;
        new_line(rt);
        cursor(rt).column = column;
    } else {
        write_glyph(rt, byte);
    }
}

void ring_bell(Runtime& rt) {
    ring_bells(rt, 1);
}

// Only the first bell can find a tune still sounding: nothing starts one between them.
void ring_bells(Runtime& rt, uint64_t count) {
    if (count == 0) return;
    block_until(rt, [&rt] { return !rt.sound.playing.load(); });  // the tune player's flag
    rt.platform.bell.beep_times(count);
}

void put_bells(Runtime& rt, uint64_t count) {
    if (count == 0) return;
    first_operation(rt);
    ring_bells(rt, count);
}

void cursor_step_left(Runtime& rt) {
    Cursor& c = cursor(rt);
    if (c.column > 1) {
        --c.column;
    } else if (c.row > 1) {
        --c.row;
        c.column = screen_columns;
    }
}

// Takes the position unchecked; write_glyph indexes the cells with it, so it must lie within the
// grid or at the pending-wrap column.
void set_cursor(Runtime& rt, int row, int column) {
    cursor(rt).row = row;
    cursor(rt).column = column;
}

void show_cursor(Runtime& rt, CursorShape shape) {
    cursor(rt).visible = true;
    cursor(rt).shape = shape;
}

void hide_cursor(Runtime& rt) {
    cursor(rt).visible = false;
}

}  // namespace kax
