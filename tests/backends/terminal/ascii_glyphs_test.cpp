// The ASCII stand-ins as a table: every glyph has a printable one, and the stand-ins keep
// what the pages need readable.
#include "backends/terminal/ascii_glyphs.hpp"

#include <gtest/gtest.h>

#include "text/cp437.hpp"

namespace kax {
namespace {

bool is_blank_glyph(int byte) {
    return byte == 0x00 || byte == 0x20 || byte == 0xFF;
}

TEST(AsciiGlyphs, EveryByteStandsInAsPrintableAsciiAndOnlyBlanksAsASpace) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char stand_in = cp437_ascii[static_cast<std::size_t>(b)];
        EXPECT_GE(stand_in, 0x20);
        EXPECT_LE(stand_in, 0x7E);
        EXPECT_EQ(stand_in == ' ', is_blank_glyph(b));
        if (b >= 0x20 && b <= 0x7E) {
            EXPECT_EQ(stand_in, static_cast<char>(b));  // ASCII is itself
        }
    }
}

TEST(AsciiGlyphs, LettersLoseTheirMarksAndLinesAndShadesKeepTheirShape) {
    const struct {
        const char* glyphs;  // UTF-8
        const char* stand_ins;
    } cases[] = {
        {"ÄÖÅäöåÉéÜüÇç", "AOAaoaEeUuCc"},
        {"─│═║", "-|=|"},
        {"┌┐└┘├┤┬┴┼╔╗╚╝╠╣╦╩╬╒╕╘╛╓╖╙╜", "++++++++++++++++++++++++++"},
        {"░▒▓█", ":%##"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyphs);
        std::string shown;
        for (const char b : utf8_to_cp437(c.glyphs)) shown += cp437_ascii[static_cast<uint8_t>(b)];
        EXPECT_EQ(shown, c.stand_ins);
    }
}

}  // namespace
}  // namespace kax
