/*
 * Checks the quoted form in which shown_argument gives an argument, one table row per case.
 * Printable text and valid UTF-8 stay as they are between single quotes; a control or invalid byte
 * turns the whole into the shell's $'...' form with escapes. Past 64 characters the text is cut
 * and dots follow the closing quote.
 */
#include "frame/shown_argument.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kax::test {
namespace {

struct ShownCase {
    const char* name;
    // A std::string because one case holds a zero byte, kept by giving its length of 4.
    std::string argument;
    std::string shown;
};

const std::string a64(64, 'a');

// Some literals are split after a hex escape, which would otherwise swallow the hex digits that
// follow it.
const ShownCase shown_cases[] = {
    {"plain", "--verbose", "'--verbose'"},
    {"empty", "", "''"},
    {"plain keeps its quote and backslash", R"(it's a\b)", R"('it's a\b')"},
    {"plain UTF-8", "SL\xC3\x84KT", "'SL\xC3\x84KT'"},
    {"title and clear", "\x1b]0;T\a\x1b[2J", R"($'\033]0;T\a\033[2J')"},
    {"C escapes", "\a\b\t\n\v\f\r", R"($'\a\b\t\n\v\f\r')"},
    {"other C0 bytes and DEL", std::string("\0\x01\x1f\x7f", 4), R"($'\000\001\037\177')"},
    {"quote and backslash beside a control byte", "it's\\\x01", R"($'it\'s\\\001')"},
    {"C1 control in UTF-8 (CSI)",
     "\xC2\x9B"
     "31m",
     R"($'\302\23331m')"},
    {"lone C1 byte",
     "\x9B"
     "2J",
     R"($'\2332J')"},
    {"UTF-8 cut at the end", "\xE0\xA4", R"($'\340\244')"},
    {"UTF-8 cut by a plain byte",
     "\xE0\xA4"
     "A",
     R"($'\340\244A')"},
    {"overlong form", "\xC0\xAF", R"($'\300\257')"},
    {"byte that starts nothing", "\xFF", R"($'\377')"},
    {"escaped and plain UTF-8", "\x1b\xC3\x84", "$'\\033\xC3\x84'"},
    {"64 characters are whole", a64, "'" + a64 + "'"},
    {"65 are cut", a64 + "b", "'" + a64 + "'..."},
    {"cut at a character boundary", std::string(63, 'a') + "\xC3\x84\xC3\x84",
     "'" + std::string(63, 'a') + "\xC3\x84'..."},
    {"a control byte past the cut is not shown", a64 + "\x1b", "'" + a64 + "'..."},
    {"cut escaped", std::string(70, '\x1b'),
     [] {
         std::string s = "$'";
         // The limit counts the argument's characters, not the escaped ones: 64 of 70 remain,
         // written as 256.
         for (int i = 0; i < 64; ++i) s += "\\033";
         return s + "'...";
     }()},
    {"invalid bytes count one each", std::string(65, '\xFF'),
     [] {
         std::string s = "$'";
         for (int i = 0; i < 64; ++i) s += "\\377";
         return s + "'...";
     }()},
};

TEST(ShownArgument, QuotesEscapesAndCuts) {
    for (const ShownCase& c : shown_cases) {
        EXPECT_EQ(shown_argument(c.argument), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace kax::test
