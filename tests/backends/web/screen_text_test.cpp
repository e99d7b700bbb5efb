#include "backends/web/screen_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kax {
namespace {

// One row's cells from column 1, the rest of the screen blank, read as text.
std::string read_row(const std::vector<uint8_t>& glyphs) {
    ScreenPicture picture;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        picture.cells[cell_index(1, 1 + static_cast<int>(i))].glyph = glyphs[i];
    }
    const std::string text = screen_rows_text(picture);
    EXPECT_EQ(text.substr(text.find('\n') + 1), std::string(24, '\n'));
    return text.substr(0, text.find('\n'));
}

std::vector<uint8_t> repeated(uint8_t glyph, std::size_t count) {
    return std::vector<uint8_t>(count, glyph);
}

// Glyphs read as their characters, a row's trailing blanks (spaces, 0x00 and 0xFF alike) left
// off while blanks inside it stay; the shade, line and block glyphs (0xB0-0xDF) read as blanks
// in their columns, so the title's bands, frame and big letters leave only its words.
TEST(ScreenText, RowsReadAsAReaderHearsThem) {
    struct Case {
        const char* name;
        std::vector<uint8_t> glyphs;
        std::string text;
    };
    std::vector<uint8_t> frame_bottom = repeated(0xCD, 5);
    frame_bottom.front() = 0xC8;
    for (const char c : std::string("Tryck p\x86 space ")) frame_bottom.push_back(c);
    frame_bottom.push_back(0xCD);
    frame_bottom.push_back(0xBC);
    const std::vector<Case> cases = {
        {"letters", {'K', 0x00, 0x8E, ' ', 'X', 0xFF, 0x00, ' '}, "K \u00C4 X"},
        {"a band of shade", repeated(0xB1, 73), ""},
        {"big letters", {0xBA, ' ', 0xDB, 0xDB, ' ', ' ', 0xDB, ' ', 0xBA}, ""},
        {"words in a frame", frame_bottom, std::string(5, ' ') + "Tryck p\u00E5 space"},
        {"halves and lines among words", {'a', 0xDC, 0xDF, 0xB3, 'b'}, "a   b"},
        {"the glyphs around them stay", {0xAF, 0xE0, 0xEF, 0xFE}, "\u00BB\u03B1\u2229\u25A0"},
    };
    for (const Case& c : cases) EXPECT_EQ(read_row(c.glyphs), c.text) << c.name;
}

TEST(ScreenText, EveryRowEndsInALineFeed) {
    ScreenPicture picture;
    picture.cells[cell_index(25, 80)].glyph = 'x';
    EXPECT_EQ(screen_rows_text(picture), std::string(24, '\n') + std::string(79, ' ') + "x\n");
}

}  // namespace
}  // namespace kax
