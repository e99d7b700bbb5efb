/*
 * Turns the bytes a program writes to its terminal into a screen that tests can query. Bytes enter
 * through feed; libvterm updates its cells and reports changes of the cursor's visibility and
 * shape to on_termprop, which keeps them in the object. Answers the terminal owes the program
 * collect inside libvterm until replies takes them. Rows and columns are 1-based for callers and
 * converted to libvterm's 0-based positions here.
 */
#pragma once
// A terminal emulator (libvterm) to read terminal output back as cells, colours and cursor.
#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "text/utf8.hpp"

namespace kax::test {

class VtermScreen {
  public:
    explicit VtermScreen(int rows = 25, int columns = 80) : rows_(rows), columns_(columns) {
        vt_ = vterm_new(rows, columns);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.settermprop = &VtermScreen::on_termprop;
        // libvterm keeps the pointer to the callbacks, so they live in a member, and hands this
        // back as user. The reset comes after, so that the properties it sets already reach
        // on_termprop.
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    // Frees the screen along with the terminal, so screen_ needs no release of its own.
    ~VtermScreen() { vterm_free(vt_); }
    // A copy would free vt_ twice, and the callbacks would still write to the first object.
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // What the terminal answers (cursor position reports and the like).
    std::string replies() {
        std::string out;
        char buffer[256];
        // Reading removes the bytes, so a second call returns only what was answered since.
        for (std::size_t n; (n = vterm_output_read(vt_, buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    }

    VTermScreenCell cell(int row, int column) const {  // 1-based
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
        return c;
    }
    char32_t glyph(int row, int column) const {
        const char32_t cp = cell(row, column).chars[0];
        // A cell nothing was written to holds 0 and reads as a space, so a row's text keeps its
        // full width, trailing blanks included.
        return cp == 0 ? U' ' : cp;
    }
    std::u32string row_chars(int row) const {
        std::u32string out;
        for (int c = 1; c <= columns_; ++c) out += glyph(row, c);
        return out;
    }
    std::string row_text(int row) const { return utf8(row_chars(row)); }
    uint32_t foreground(int row, int column) const { return rgb(cell(row, column).fg); }
    uint32_t background(int row, int column) const { return rgb(cell(row, column).bg); }

    bool cursor_visible() const { return cursor_visible_; }
    int cursor_shape() const { return cursor_shape_; }
    std::pair<int, int> cursor() const {  // 1-based (row, column)
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return {pos.row + 1, pos.col + 1};
    }
    // Whether a glyph written behind the last column wraps to the next row (DECAWM). It
    // writes on the screen: ask it last.
    bool autowraps() {
        // Blanks row 2, column 1, then writes two @ from column 80 of row 1: the second lands on
        // the blanked cell if the terminal wraps, else on column 80 again. This holds for a screen
        // of 80 columns only.
        feed("\x1b[2;1H \x1b[1;80H@@");
        return glyph(2, 1) == U'@';
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

    static std::string utf8(std::u32string_view s) {
        std::string out;
        for (const char32_t cp : s) append_utf8(out, cp);
        return out;
    }

  private:
    // Taken by value because the conversion overwrites its argument, turning indexed and default
    // colours into RGB. The result is 0xRRGGBB: red 170, green 85, blue 0 give 0xAA5500.
    uint32_t rgb(VTermColor colour) const {
        vterm_screen_convert_color_to_rgb(screen_, &colour);
        return (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) |
               colour.rgb.blue;
    }
    // Static, as libvterm's C interface takes a plain function pointer; returning 1 tells it the
    // property was handled.
    static int on_termprop(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<VtermScreen*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
        if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
        return 1;
    }

    int rows_;
    int columns_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
    int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
};

}  // namespace kax::test
