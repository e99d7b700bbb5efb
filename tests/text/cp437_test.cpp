/*
 * Checks the code page 437 table, its reverse lookup and the text conversions to and from UTF-8,
 * on single glyphs and on round trips.
 */
#include <gtest/gtest.h>

#include <set>

#include "text/cp437.hpp"

namespace kax {
namespace {

TEST(Cp437, EveryByteHasItsOwnGlyphAndRoundTrips) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = cp437_to_unicode[static_cast<std::size_t>(b)];
        EXPECT_GE(cp, U' ') << "byte " << b << " would reach a terminal as a control";
        // Keeps out U+007F to U+009F, which are control codes too.
        EXPECT_TRUE(cp < 0x7F || cp >= 0xA0) << "byte " << b;
        // Byte 0 alone may share its glyph with another byte.
        if (b != 0) {
            EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " repeats a glyph";
        }
        if (b >= 0x20 && b != 0x7F) {
            EXPECT_EQ(unicode_to_cp437(cp), b) << "byte " << b;
        }
    }
}

TEST(Cp437, TheGlyphsTheStoryUses) {
    const std::pair<uint8_t, char32_t> glyphs[] = {
        {0x8E, U'Ä'}, {0x99, U'Ö'}, {0x8F, U'Å'}, {0x86, U'å'}, {0x84, U'ä'},
        {0x94, U'ö'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xDB, U'█'},
        {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'},
        {0xBA, U'║'}, {0xEF, U'∩'}, {0x01, U'☺'}, {0x7F, U'⌂'}, {0x08, U'◘'},
    };
    for (const auto& [byte, cp] : glyphs) EXPECT_EQ(cp437_to_unicode[byte], cp) << int(byte);
    EXPECT_EQ(cp437_to_utf8("\x8EX"), "ÄX");
    EXPECT_EQ(unicode_to_cp437(U'€'), std::nullopt);
}

TEST(Cp437, Utf8TextToCodePage437) {
    // The literal is split because a hex escape takes every hex digit that follows: "\x99DA" would
    // be read as one number.
    EXPECT_EQ(utf8_to_cp437("DÖDA∩ROM på"),
              "D\x99"
              "DA\xEFROM p\x86");
    EXPECT_EQ(utf8_to_cp437("€ \xC3"), "? ?");  // no glyph; a sequence cut short
    std::string every;
    // 0x7F is included, so its house glyph must come back as 0x7F.
    for (int b = 0x20; b < 256; ++b) every += static_cast<char>(b);
    EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(every)), every);
}

}  // namespace
}  // namespace kax
