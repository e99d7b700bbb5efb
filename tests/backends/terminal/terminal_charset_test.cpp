// Which locales make the terminal get plain ASCII: those that name a character set other
// than UTF-8.
#include "backends/terminal/terminal_charset.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

// Each row pairs one locale name with the expected verdict. A name without a dot names no set and
// gives false, and UTF-8 is recognised both as "UTF-8" and as "utf8". An @ modifier after the set
// does not change the verdict: sv_SE.utf8@euro stays false, de_DE.ISO-8859-15@euro stays true.
TEST(TerminalCharset, TheLocaleNamesItsCharacterSetAfterTheDot) {
    const struct {
        const char* locale;
        bool other_than_utf8;
    } cases[] = {
        {"", false},
        {"C", false},
        {"POSIX", false},
        {"sv_SE", false},  // names none
        {"C.UTF-8", false},
        {"C.utf8", false},
        {"sv_SE.UTF-8", false},
        {"sv_SE.utf8@euro", false},
        {"sv_SE.ISO-8859-1", true},
        {"sv_SE.iso88591", true},
        {"de_DE.ISO-8859-15@euro", true},
        {"ru_RU.KOI8-R", true},
        {"ja_JP.eucJP", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names_other_charset_than_utf8(c.locale), c.other_than_utf8) << c.locale;
    }
}

// What nl_langinfo(CODESET) answers: sv_SE alone is ISO-8859-1 where it is installed so.
TEST(TerminalCharset, TheCodesetTheLocaleAnswers) {
    // An empty answer and the ASCII codeset count as utf8, so that is the result when no 8-bit set
    // is named. KOI8-R and EUC-JP share other_8bit.
    const std::pair<const char*, InputCharset> cases[] = {
        {"UTF-8", InputCharset::utf8},
        {"ANSI_X3.4-1968", InputCharset::utf8},  // C and POSIX
        {"", InputCharset::utf8},
        {"ISO-8859-1", InputCharset::latin1},
        {"ISO-8859-15", InputCharset::latin9},
        {"KOI8-R", InputCharset::other_8bit},
        {"EUC-JP", InputCharset::other_8bit},
    };
    for (const auto& [codeset, charset] : cases)
        EXPECT_EQ(charset_of_codeset(codeset), charset) << codeset;
}

TEST(TerminalCharset, TheKeyboardsCharsetAndItsEightBitCharacters) {
    EXPECT_EQ(input_charset_of(""), InputCharset::utf8);
    EXPECT_EQ(input_charset_of("sv_SE.UTF-8"), InputCharset::utf8);
    EXPECT_EQ(input_charset_of("sv_SE.ISO-8859-1"), InputCharset::latin1);
    EXPECT_EQ(input_charset_of("sv_SE.iso88591"), InputCharset::latin1);
    EXPECT_EQ(input_charset_of("fi_FI.ISO-8859-15@euro"), InputCharset::latin9);
    EXPECT_EQ(input_charset_of("ru_RU.KOI8-R"), InputCharset::other_8bit);
    // Latin-1 bytes equal their code points, so 0xE4 is U+00E4. Latin-9 differs in a few places:
    // 0xA4 is the euro sign there, not the currency sign. A result of 0 means that the byte alone
    // gives no character, as under utf8 and other_8bit.
    const struct {
        InputCharset charset;
        uint8_t byte;
        char32_t character;
    } cases[] = {
        {InputCharset::latin1, 0xE4, U'ä'},  {InputCharset::latin1, 0xC5, U'Å'},
        {InputCharset::latin1, 0xA4, U'¤'},  {InputCharset::latin9, 0xA4, U'€'},
        {InputCharset::latin9, 0xBE, U'Ÿ'},  {InputCharset::latin9, 0xD6, U'Ö'},
        {InputCharset::other_8bit, 0xE4, 0}, {InputCharset::utf8, 0xE4, 0},
    };
    for (const auto& c : cases) {
        // Without the cast the byte would be printed as a raw char in the failure message.
        EXPECT_EQ(eight_bit_character(c.charset, c.byte), c.character) << int(c.byte);
    }
}

TEST(TerminalCharset, LcAllThenLcCtypeThenLangDecide) {
    // The letters only mark which argument won. Null and empty both pass the choice on to the next
    // argument, and with nothing set the result is empty, which input_charset_of takes as utf8.
    EXPECT_EQ(ctype_locale("a", "b", "c"), "a");
    EXPECT_EQ(ctype_locale(nullptr, "b", "c"), "b");
    EXPECT_EQ(ctype_locale("", "", "c"), "c");  // empty counts as unset
    EXPECT_EQ(ctype_locale(nullptr, nullptr, nullptr), "");
}

}  // namespace
}  // namespace kax
