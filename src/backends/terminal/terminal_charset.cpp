#include "backends/terminal/terminal_charset.hpp"

#include <langinfo.h>
#include <locale.h>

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

// A codeset's name in lower-case letters and digits only: "UTF-8", "utf8" and "Utf-8" are
// all "utf8".
std::string plain_codeset(std::string_view codeset) {
    std::string letters;
    for (const char c : codeset) {
        if (c >= 'A' && c <= 'Z') letters += static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) letters += c;
    }
    return letters;
}

// The codeset of language_TERRITORY.codeset@modifier, plain. Empty when the name has none.
std::string codeset_of(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    return plain_codeset(locale.substr(dot + 1, locale.find('@', dot) - dot - 1));
}

// The codeset of the environment's locale as the C library has it installed (asked of a
// locale object of our own: the process's locale stays as it is); empty when it is not
// installed.
std::string installed_codeset() {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return {};
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset;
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
    return charset_of_codeset(codeset_of(locale));
}

InputCharset charset_of_codeset(std::string_view codeset) {
    const std::string plain = plain_codeset(codeset);
    // The C and POSIX locales' ASCII keeps UTF-8, as an unset locale does.
    if (plain.empty() || plain == "utf8" || plain == "ansix341968") return InputCharset::utf8;
    if (plain == "iso88591") return InputCharset::latin1;
    if (plain == "iso885915") return InputCharset::latin9;
    return InputCharset::other_8bit;
}

InputCharset locale_input_charset() {
    const std::string installed = installed_codeset();
    if (!installed.empty()) return charset_of_codeset(installed);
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
