#include "backends/terminal/terminal_charset.hpp"

#include <cstdlib>
#include <string>

namespace kax {

std::string_view ctype_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    for (const char* name : {lc_all, lc_ctype, lang}) {
        if (name != nullptr && *name != '\0') return name;
    }
    return {};
}

namespace {

// The codeset of language_TERRITORY.codeset@modifier, in lower-case letters and digits only:
// "UTF-8", "utf8" and "Utf-8" are all "utf8". Empty when the name has none.
std::string codeset_of(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    std::string letters;
    for (const char c : codeset) {
        if (c >= 'A' && c <= 'Z') letters += static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) letters += c;
    }
    return letters;
}

std::string_view environment_locale() {
    return ctype_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

struct Latin9Change {
    uint8_t byte;
    char32_t character;
};
constexpr Latin9Change latin9_changes[] = {
    {0xA4, U'€'}, {0xA6, U'Š'}, {0xA8, U'š'}, {0xB4, U'Ž'},
    {0xB8, U'ž'}, {0xBC, U'Œ'}, {0xBD, U'œ'}, {0xBE, U'Ÿ'},
};

}  // namespace

bool names_other_charset_than_utf8(std::string_view locale) {
    const std::string codeset = codeset_of(locale);
    return !codeset.empty() && codeset != "utf8";
}

InputCharset input_charset_of(std::string_view locale) {
    if (!names_other_charset_than_utf8(locale)) return InputCharset::utf8;
    const std::string codeset = codeset_of(locale);
    if (codeset == "iso88591") return InputCharset::latin1;
    if (codeset == "iso885915") return InputCharset::latin9;
    return InputCharset::other_8bit;
}

bool locale_wants_ascii() {
    return names_other_charset_than_utf8(environment_locale());
}

InputCharset locale_input_charset() {
    return input_charset_of(environment_locale());
}

char32_t eight_bit_character(InputCharset charset, uint8_t byte) {
    switch (charset) {
        case InputCharset::latin9:
            for (const Latin9Change& change : latin9_changes) {
                if (change.byte == byte) return change.character;
            }
            return byte;
        case InputCharset::latin1:
            return byte;
        case InputCharset::utf8:
        case InputCharset::other_8bit:
            break;
    }
    return 0;
}

}  // namespace kax
