#include "backends/web/screen_text.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

// Glyphs read as their characters, a row's trailing blanks (spaces, 0x00 and 0xFF alike)
// left off while blanks inside it stay.
TEST(ScreenText, RowsReadAsTheirCharactersWithoutTrailingBlanks) {
    ScreenPicture picture;
    const uint8_t row_one[] = {'K', 0x00, 0x8E, ' ', 'X', 0xFF, 0x00, ' '};
    for (std::size_t i = 0; i < sizeof row_one; ++i) {
        picture.cells[cell_index(1, 1 + static_cast<int>(i))].glyph = row_one[i];
    }
    picture.cells[cell_index(25, 80)].glyph = 0xDB;
    const std::string text = screen_rows_text(picture);
    EXPECT_EQ(text, "K \u00C4 X\n" + std::string(23, '\n') + std::string(79, ' ') + "\u2588\n");
}

}  // namespace
}  // namespace kax
