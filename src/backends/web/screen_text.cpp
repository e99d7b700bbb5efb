#include "backends/web/screen_text.hpp"

#include <array>
#include <cstring>

#include "text/cp437.hpp"
#include "text/utf8.hpp"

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

// Each glyph's text, worked out once: the page reads the rows at every frame it draws.
struct GlyphText {
    std::array<char, 4> bytes{};
    uint8_t size = 0;
    bool blank = false;
};

const std::array<GlyphText, 256>& glyph_texts() {
    static const std::array<GlyphText, 256> table = [] {
        std::array<GlyphText, 256> texts;
        for (int b = 0; b < 256; ++b) {
            const auto glyph = static_cast<uint8_t>(b);
            GlyphText& t = texts[glyph];
            t.blank = reads_blank(glyph);
            std::string utf8;
            append_utf8(utf8, t.blank ? U' ' : cp437_to_unicode[glyph]);
            std::memcpy(t.bytes.data(), utf8.data(), utf8.size());
            t.size = static_cast<uint8_t>(utf8.size());
        }
        return texts;
    }();
    return table;
}

}  // namespace

std::string screen_rows_text(const ScreenPicture& picture) {
    const std::array<GlyphText, 256>& texts = glyph_texts();
    // Code page 437's glyphs all lie in the Basic Multilingual Plane: 3 bytes of UTF-8 at most.
    std::string out(static_cast<std::size_t>(screen_rows) * (screen_columns * 3 + 1), '\0');
    char* at = out.data();
    for (int row = 1; row <= screen_rows; ++row) {
        char* kept = at;  // the row up to its last glyph that is not blank
        for (int column = 1; column <= screen_columns; ++column) {
            const GlyphText& t = texts[picture.cells[cell_index(row, column)].glyph];
            std::memcpy(at, t.bytes.data(), t.size);
            at += t.size;
            if (!t.blank) kept = at;
        }
        at = kept;
        *at++ = '\n';
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

}  // namespace kax
