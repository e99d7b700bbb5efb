/*
 * Fills the screen with red-on-black blanks, then writes a bright title and the caller's two lines
 * over them, each centred in its row, the prompt blinking.
 */
#include "backends/web/start_screen.hpp"

#include <string>
#include <string_view>

#include "text/cp437.hpp"

namespace kax {

namespace {

constexpr uint8_t red_on_black = 0x04;
constexpr uint8_t bright_red_on_black = 0x0C;
constexpr uint8_t blinking = 0x80;

void centred(ScreenPicture& picture, int row, std::string_view utf8, uint8_t attribute) {
    // Cut after the conversion, when one byte is one cell: no character is split, and the first
    // column stays at least 1.
    const std::string bytes = utf8_to_cp437(utf8).substr(0, screen_columns);
    // Columns count from 1: on 80 columns the title's 5 bytes start at (80 - 5) / 2 + 1 = 38.
    const int first = (screen_columns - static_cast<int>(bytes.size())) / 2 + 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        Cell& cell = picture.cells[cell_index(row, first + static_cast<int>(i))];
        cell.glyph = static_cast<uint8_t>(bytes[i]);
        cell.attribute = attribute;
    }
}

}  // namespace

ScreenPicture start_screen(std::string_view prompt, std::string_view note) {
    ScreenPicture picture;
    for (Cell& cell : picture.cells) cell = Cell{0x20, red_on_black};
    centred(picture, 10, "K Ä X", bright_red_on_black);
    centred(picture, 13, prompt, red_on_black | blinking);
    centred(picture, 15, note, red_on_black);
    return picture;
}

}  // namespace kax
