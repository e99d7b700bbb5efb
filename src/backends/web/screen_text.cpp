#include "backends/web/screen_text.hpp"

#include "text/cp437.hpp"

namespace kax {

namespace {

// The shade, line and block glyphs draw the bands, frames and big letters: a reader would
// hear each one's name, column after column.
constexpr uint8_t drawing_first = 0xB0;
constexpr uint8_t drawing_last = 0xDF;

bool reads_blank(uint8_t glyph) {
    return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF ||
           (glyph >= drawing_first && glyph <= drawing_last);
}

}  // namespace

std::string screen_rows_text(const ScreenPicture& picture) {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row) {
        std::string line;
        std::size_t kept = 0;  // the length up to the row's last glyph that is not blank
        for (int column = 1; column <= screen_columns; ++column) {
            const uint8_t glyph = picture.cells[cell_index(row, column)].glyph;
            const bool blank = reads_blank(glyph);
            line += blank ? std::string(" ") : cp437_utf8(glyph);
            if (!blank) kept = line.size();
        }
        line.resize(kept);
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace kax
