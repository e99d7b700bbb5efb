#pragma once
// The character set the terminal reads, as far as the locale tells. A terminal of an 8-bit
// character set takes the bytes 0x80-0x9F of UTF-8 for control codes (0x90 is DCS), so it
// is sent plain ASCII.
#include <cstdint>
#include <string_view>

namespace kax {

// What the terminal's keyboard sends a character as.
enum class InputCharset : uint8_t {
    utf8,
    latin1,  // ISO-8859-1: each byte is the code point of its value
    latin9,  // ISO-8859-15: the same but for eight of the bytes (€, Š, š, Ž, ž, Œ, œ, Ÿ)
    other_8bit,  // another 8-bit set: a byte above 0x7F makes no keystroke
};

// The locale name that decides the character set: the first set and non-empty one of
// LC_ALL, LC_CTYPE and LANG (each nullptr when unset); empty when none is.
std::string_view ctype_locale(const char* lc_all, const char* lc_ctype, const char* lang);

// The name names a character set that is not UTF-8 ("sv_SE.ISO-8859-1", "ru_RU.KOI8-R").
// A name without one ("C", "POSIX", "sv_SE", none at all) keeps UTF-8: that is what a
// container or a fresh server has, behind a UTF-8 terminal.
bool names_other_charset_than_utf8(std::string_view locale);

// The charset of a codeset as nl_langinfo(CODESET) names it ("UTF-8", "ISO-8859-1", ...).
// The C locale's "ANSI_X3.4-1968" keeps UTF-8, as an unset locale does.
InputCharset charset_of_codeset(std::string_view codeset);

// The charset of the keyboard's input the locale name names.
InputCharset input_charset_of(std::string_view locale);

// The same for the locale of the environment: its codeset as the C library has it (a name
// without one, such as sv_SE, is an 8-bit locale where it is installed so), or where it is not
// installed, what its name says.
InputCharset locale_input_charset();

// The character a byte above 0x7F stands for in an 8-bit charset; 0 for none.
char32_t eight_bit_character(InputCharset charset, uint8_t byte);

}  // namespace kax
