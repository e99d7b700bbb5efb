/*
 * Decides from the locale variables whether output should keep to ASCII: the first variable that
 * is set and not empty gives the locale name, and the codeset in that name is compared with UTF-8.
 */
#include "platform/terminal/terminal_charset.hpp"

#include <cstdlib>
#include <string>

namespace kax {

std::string_view ctype_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    for (const char* name : {lc_all, lc_ctype, lang}) {
        if (name != nullptr && *name != '\0') return name;
    }
    return {};
}

bool names_other_charset_than_utf8(std::string_view locale) {
    // language_TERRITORY.codeset@modifier
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    // Without an '@', find gives npos and the oversized count is cut to the end of the name.
    const std::string_view codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    // "UTF-8", "utf8", "Utf-8": case and punctuation do not count.
    std::string letters;
    for (const char c : codeset) {
        if (c >= 'A' && c <= 'Z') letters += static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) letters += c;
    }
    // "de_DE.ISO-8859-1@euro" leaves "iso88591", so true; "en_US." leaves nothing, so false.
    return !letters.empty() && letters != "utf8";
}

bool locale_wants_ascii() {
    return names_other_charset_than_utf8(
        ctype_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
}

}  // namespace kax
