// Code page 437 as Unicode, one entry a byte: byte = code point  # glyph name.
#include "platform/cp437.hpp"

#include <algorithm>

namespace kax {

const std::array<char32_t, 256> cp437_to_unicode = {
    U'\x0020',  // 00 blank
    U'\x263A',  // 01 WHITE SMILING FACE
    U'\x263B',  // 02 BLACK SMILING FACE
    U'\x2665',  // 03 BLACK HEART SUIT
    U'\x2666',  // 04 BLACK DIAMOND SUIT
    U'\x2663',  // 05 BLACK CLUB SUIT
    U'\x2660',  // 06 BLACK SPADE SUIT
    U'\x2022',  // 07 BULLET
    U'\x25D8',  // 08 INVERSE BULLET
    U'\x25CB',  // 09 WHITE CIRCLE
    U'\x25D9',  // 0A INVERSE WHITE CIRCLE
    U'\x2642',  // 0B MALE SIGN
    U'\x2640',  // 0C FEMALE SIGN
    U'\x266A',  // 0D EIGHTH NOTE
    U'\x266B',  // 0E BEAMED EIGHTH NOTES
    U'\x263C',  // 0F WHITE SUN WITH RAYS
    U'\x25BA',  // 10 BLACK RIGHT-POINTING POINTER
    U'\x25C4',  // 11 BLACK LEFT-POINTING POINTER
    U'\x2195',  // 12 UP DOWN ARROW
    U'\x203C',  // 13 DOUBLE EXCLAMATION MARK
    U'\x00B6',  // 14 PILCROW SIGN
    U'\x00A7',  // 15 SECTION SIGN
    U'\x25AC',  // 16 BLACK RECTANGLE
    U'\x21A8',  // 17 UP DOWN ARROW WITH BASE
    U'\x2191',  // 18 UPWARDS ARROW
    U'\x2193',  // 19 DOWNWARDS ARROW
    U'\x2192',  // 1A RIGHTWARDS ARROW
    U'\x2190',  // 1B LEFTWARDS ARROW
    U'\x221F',  // 1C RIGHT ANGLE
    U'\x2194',  // 1D LEFT RIGHT ARROW
    U'\x25B2',  // 1E BLACK UP-POINTING TRIANGLE
    U'\x25BC',  // 1F BLACK DOWN-POINTING TRIANGLE
    U'\x0020',  // 20 SPACE
    U'\x0021',  // 21 EXCLAMATION MARK
    U'\x0022',  // 22 QUOTATION MARK
    U'\x0023',  // 23 NUMBER SIGN
    U'\x0024',  // 24 DOLLAR SIGN
    U'\x0025',  // 25 PERCENT SIGN
    U'\x0026',  // 26 AMPERSAND
    U'\x0027',  // 27 APOSTROPHE
    U'\x0028',  // 28 LEFT PARENTHESIS
    U'\x0029',  // 29 RIGHT PARENTHESIS
    U'\x002A',  // 2A ASTERISK
    U'\x002B',  // 2B PLUS SIGN
    U'\x002C',  // 2C COMMA
    U'\x002D',  // 2D HYPHEN-MINUS
    U'\x002E',  // 2E FULL STOP
    U'\x002F',  // 2F SOLIDUS
    U'\x0030',  // 30 DIGIT ZERO
    U'\x0031',  // 31 DIGIT ONE
    U'\x0032',  // 32 DIGIT TWO
    U'\x0033',  // 33 DIGIT THREE
    U'\x0034',  // 34 DIGIT FOUR
    U'\x0035',  // 35 DIGIT FIVE
    U'\x0036',  // 36 DIGIT SIX
    U'\x0037',  // 37 DIGIT SEVEN
    U'\x0038',  // 38 DIGIT EIGHT
    U'\x0039',  // 39 DIGIT NINE
    U'\x003A',  // 3A COLON
    U'\x003B',  // 3B SEMICOLON
    U'\x003C',  // 3C LESS-THAN SIGN
    U'\x003D',  // 3D EQUALS SIGN
    U'\x003E',  // 3E GREATER-THAN SIGN
    U'\x003F',  // 3F QUESTION MARK
    U'\x0040',  // 40 COMMERCIAL AT
    U'\x0041',  // 41 LATIN CAPITAL LETTER A
    U'\x0042',  // 42 LATIN CAPITAL LETTER B
    U'\x0043',  // 43 LATIN CAPITAL LETTER C
    U'\x0044',  // 44 LATIN CAPITAL LETTER D
    U'\x0045',  // 45 LATIN CAPITAL LETTER E
    U'\x0046',  // 46 LATIN CAPITAL LETTER F
    U'\x0047',  // 47 LATIN CAPITAL LETTER G
    U'\x0048',  // 48 LATIN CAPITAL LETTER H
    U'\x0049',  // 49 LATIN CAPITAL LETTER I
    U'\x004A',  // 4A LATIN CAPITAL LETTER J
    U'\x004B',  // 4B LATIN CAPITAL LETTER K
    U'\x004C',  // 4C LATIN CAPITAL LETTER L
    U'\x004D',  // 4D LATIN CAPITAL LETTER M
    U'\x004E',  // 4E LATIN CAPITAL LETTER N
    U'\x004F',  // 4F LATIN CAPITAL LETTER O
    U'\x0050',  // 50 LATIN CAPITAL LETTER P
    U'\x0051',  // 51 LATIN CAPITAL LETTER Q
    U'\x0052',  // 52 LATIN CAPITAL LETTER R
    U'\x0053',  // 53 LATIN CAPITAL LETTER S
    U'\x0054',  // 54 LATIN CAPITAL LETTER T
    U'\x0055',  // 55 LATIN CAPITAL LETTER U
    U'\x0056',  // 56 LATIN CAPITAL LETTER V
    U'\x0057',  // 57 LATIN CAPITAL LETTER W
    U'\x0058',  // 58 LATIN CAPITAL LETTER X
    U'\x0059',  // 59 LATIN CAPITAL LETTER Y
    U'\x005A',  // 5A LATIN CAPITAL LETTER Z
    U'\x005B',  // 5B LEFT SQUARE BRACKET
    U'\x005C',  // 5C REVERSE SOLIDUS
    U'\x005D',  // 5D RIGHT SQUARE BRACKET
    U'\x005E',  // 5E CIRCUMFLEX ACCENT
    U'\x005F',  // 5F LOW LINE
    U'\x0060',  // 60 GRAVE ACCENT
    U'\x0061',  // 61 LATIN SMALL LETTER A
    U'\x0062',  // 62 LATIN SMALL LETTER B
    U'\x0063',  // 63 LATIN SMALL LETTER C
    U'\x0064',  // 64 LATIN SMALL LETTER D
    U'\x0065',  // 65 LATIN SMALL LETTER E
    U'\x0066',  // 66 LATIN SMALL LETTER F
    U'\x0067',  // 67 LATIN SMALL LETTER G
    U'\x0068',  // 68 LATIN SMALL LETTER H
    U'\x0069',  // 69 LATIN SMALL LETTER I
    U'\x006A',  // 6A LATIN SMALL LETTER J
    U'\x006B',  // 6B LATIN SMALL LETTER K
    U'\x006C',  // 6C LATIN SMALL LETTER L
    U'\x006D',  // 6D LATIN SMALL LETTER M
    U'\x006E',  // 6E LATIN SMALL LETTER N
    U'\x006F',  // 6F LATIN SMALL LETTER O
    U'\x0070',  // 70 LATIN SMALL LETTER P
    U'\x0071',  // 71 LATIN SMALL LETTER Q
    U'\x0072',  // 72 LATIN SMALL LETTER R
    U'\x0073',  // 73 LATIN SMALL LETTER S
    U'\x0074',  // 74 LATIN SMALL LETTER T
    U'\x0075',  // 75 LATIN SMALL LETTER U
    U'\x0076',  // 76 LATIN SMALL LETTER V
    U'\x0077',  // 77 LATIN SMALL LETTER W
    U'\x0078',  // 78 LATIN SMALL LETTER X
    U'\x0079',  // 79 LATIN SMALL LETTER Y
    U'\x007A',  // 7A LATIN SMALL LETTER Z
    U'\x007B',  // 7B LEFT CURLY BRACKET
    U'\x007C',  // 7C VERTICAL LINE
    U'\x007D',  // 7D RIGHT CURLY BRACKET
    U'\x007E',  // 7E TILDE
    U'\x2302',  // 7F HOUSE
    U'\x00C7',  // 80 LATIN CAPITAL LETTER C WITH CEDILLA
    U'\x00FC',  // 81 LATIN SMALL LETTER U WITH DIAERESIS
    U'\x00E9',  // 82 LATIN SMALL LETTER E WITH ACUTE
    U'\x00E2',  // 83 LATIN SMALL LETTER A WITH CIRCUMFLEX
    U'\x00E4',  // 84 LATIN SMALL LETTER A WITH DIAERESIS
    U'\x00E0',  // 85 LATIN SMALL LETTER A WITH GRAVE
    U'\x00E5',  // 86 LATIN SMALL LETTER A WITH RING ABOVE
    U'\x00E7',  // 87 LATIN SMALL LETTER C WITH CEDILLA
    U'\x00EA',  // 88 LATIN SMALL LETTER E WITH CIRCUMFLEX
    U'\x00EB',  // 89 LATIN SMALL LETTER E WITH DIAERESIS
    U'\x00E8',  // 8A LATIN SMALL LETTER E WITH GRAVE
    U'\x00EF',  // 8B LATIN SMALL LETTER I WITH DIAERESIS
    U'\x00EE',  // 8C LATIN SMALL LETTER I WITH CIRCUMFLEX
    U'\x00EC',  // 8D LATIN SMALL LETTER I WITH GRAVE
    U'\x00C4',  // 8E LATIN CAPITAL LETTER A WITH DIAERESIS
    U'\x00C5',  // 8F LATIN CAPITAL LETTER A WITH RING ABOVE
    U'\x00C9',  // 90 LATIN CAPITAL LETTER E WITH ACUTE
    U'\x00E6',  // 91 LATIN SMALL LETTER AE
    U'\x00C6',  // 92 LATIN CAPITAL LETTER AE
    U'\x00F4',  // 93 LATIN SMALL LETTER O WITH CIRCUMFLEX
    U'\x00F6',  // 94 LATIN SMALL LETTER O WITH DIAERESIS
    U'\x00F2',  // 95 LATIN SMALL LETTER O WITH GRAVE
    U'\x00FB',  // 96 LATIN SMALL LETTER U WITH CIRCUMFLEX
    U'\x00F9',  // 97 LATIN SMALL LETTER U WITH GRAVE
    U'\x00FF',  // 98 LATIN SMALL LETTER Y WITH DIAERESIS
    U'\x00D6',  // 99 LATIN CAPITAL LETTER O WITH DIAERESIS
    U'\x00DC',  // 9A LATIN CAPITAL LETTER U WITH DIAERESIS
    U'\x00A2',  // 9B CENT SIGN
    U'\x00A3',  // 9C POUND SIGN
    U'\x00A5',  // 9D YEN SIGN
    U'\x20A7',  // 9E PESETA SIGN
    U'\x0192',  // 9F LATIN SMALL LETTER F WITH HOOK
    U'\x00E1',  // A0 LATIN SMALL LETTER A WITH ACUTE
    U'\x00ED',  // A1 LATIN SMALL LETTER I WITH ACUTE
    U'\x00F3',  // A2 LATIN SMALL LETTER O WITH ACUTE
    U'\x00FA',  // A3 LATIN SMALL LETTER U WITH ACUTE
    U'\x00F1',  // A4 LATIN SMALL LETTER N WITH TILDE
    U'\x00D1',  // A5 LATIN CAPITAL LETTER N WITH TILDE
    U'\x00AA',  // A6 FEMININE ORDINAL INDICATOR
    U'\x00BA',  // A7 MASCULINE ORDINAL INDICATOR
    U'\x00BF',  // A8 INVERTED QUESTION MARK
    U'\x2310',  // A9 REVERSED NOT SIGN
    U'\x00AC',  // AA NOT SIGN
    U'\x00BD',  // AB VULGAR FRACTION ONE HALF
    U'\x00BC',  // AC VULGAR FRACTION ONE QUARTER
    U'\x00A1',  // AD INVERTED EXCLAMATION MARK
    U'\x00AB',  // AE LEFT-POINTING DOUBLE ANGLE QUOTATION MARK
    U'\x00BB',  // AF RIGHT-POINTING DOUBLE ANGLE QUOTATION MARK
    U'\x2591',  // B0 LIGHT SHADE
    U'\x2592',  // B1 MEDIUM SHADE
    U'\x2593',  // B2 DARK SHADE
    U'\x2502',  // B3 BOX DRAWINGS LIGHT VERTICAL
    U'\x2524',  // B4 BOX DRAWINGS LIGHT VERTICAL AND LEFT
    U'\x2561',  // B5 BOX DRAWINGS VERTICAL SINGLE AND LEFT DOUBLE
    U'\x2562',  // B6 BOX DRAWINGS VERTICAL DOUBLE AND LEFT SINGLE
    U'\x2556',  // B7 BOX DRAWINGS DOWN DOUBLE AND LEFT SINGLE
    U'\x2555',  // B8 BOX DRAWINGS DOWN SINGLE AND LEFT DOUBLE
    U'\x2563',  // B9 BOX DRAWINGS DOUBLE VERTICAL AND LEFT
    U'\x2551',  // BA BOX DRAWINGS DOUBLE VERTICAL
    U'\x2557',  // BB BOX DRAWINGS DOUBLE DOWN AND LEFT
    U'\x255D',  // BC BOX DRAWINGS DOUBLE UP AND LEFT
    U'\x255C',  // BD BOX DRAWINGS UP DOUBLE AND LEFT SINGLE
    U'\x255B',  // BE BOX DRAWINGS UP SINGLE AND LEFT DOUBLE
    U'\x2510',  // BF BOX DRAWINGS LIGHT DOWN AND LEFT
    U'\x2514',  // C0 BOX DRAWINGS LIGHT UP AND RIGHT
    U'\x2534',  // C1 BOX DRAWINGS LIGHT UP AND HORIZONTAL
    U'\x252C',  // C2 BOX DRAWINGS LIGHT DOWN AND HORIZONTAL
    U'\x251C',  // C3 BOX DRAWINGS LIGHT VERTICAL AND RIGHT
    U'\x2500',  // C4 BOX DRAWINGS LIGHT HORIZONTAL
    U'\x253C',  // C5 BOX DRAWINGS LIGHT VERTICAL AND HORIZONTAL
    U'\x255E',  // C6 BOX DRAWINGS VERTICAL SINGLE AND RIGHT DOUBLE
    U'\x255F',  // C7 BOX DRAWINGS VERTICAL DOUBLE AND RIGHT SINGLE
    U'\x255A',  // C8 BOX DRAWINGS DOUBLE UP AND RIGHT
    U'\x2554',  // C9 BOX DRAWINGS DOUBLE DOWN AND RIGHT
    U'\x2569',  // CA BOX DRAWINGS DOUBLE UP AND HORIZONTAL
    U'\x2566',  // CB BOX DRAWINGS DOUBLE DOWN AND HORIZONTAL
    U'\x2560',  // CC BOX DRAWINGS DOUBLE VERTICAL AND RIGHT
    U'\x2550',  // CD BOX DRAWINGS DOUBLE HORIZONTAL
    U'\x256C',  // CE BOX DRAWINGS DOUBLE VERTICAL AND HORIZONTAL
    U'\x2567',  // CF BOX DRAWINGS UP SINGLE AND HORIZONTAL DOUBLE
    U'\x2568',  // D0 BOX DRAWINGS UP DOUBLE AND HORIZONTAL SINGLE
    U'\x2564',  // D1 BOX DRAWINGS DOWN SINGLE AND HORIZONTAL DOUBLE
    U'\x2565',  // D2 BOX DRAWINGS DOWN DOUBLE AND HORIZONTAL SINGLE
    U'\x2559',  // D3 BOX DRAWINGS UP DOUBLE AND RIGHT SINGLE
    U'\x2558',  // D4 BOX DRAWINGS UP SINGLE AND RIGHT DOUBLE
    U'\x2552',  // D5 BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE
    U'\x2553',  // D6 BOX DRAWINGS DOWN DOUBLE AND RIGHT SINGLE
    U'\x256B',  // D7 BOX DRAWINGS VERTICAL DOUBLE AND HORIZONTAL SINGLE
    U'\x256A',  // D8 BOX DRAWINGS VERTICAL SINGLE AND HORIZONTAL DOUBLE
    U'\x2518',  // D9 BOX DRAWINGS LIGHT UP AND LEFT
    U'\x250C',  // DA BOX DRAWINGS LIGHT DOWN AND RIGHT
    U'\x2588',  // DB FULL BLOCK
    U'\x2584',  // DC LOWER HALF BLOCK
    U'\x258C',  // DD LEFT HALF BLOCK
    U'\x2590',  // DE RIGHT HALF BLOCK
    U'\x2580',  // DF UPPER HALF BLOCK
    U'\x03B1',  // E0 GREEK SMALL LETTER ALPHA
    U'\x00DF',  // E1 LATIN SMALL LETTER SHARP S
    U'\x0393',  // E2 GREEK CAPITAL LETTER GAMMA
    U'\x03C0',  // E3 GREEK SMALL LETTER PI
    U'\x03A3',  // E4 GREEK CAPITAL LETTER SIGMA
    U'\x03C3',  // E5 GREEK SMALL LETTER SIGMA
    U'\x00B5',  // E6 MICRO SIGN
    U'\x03C4',  // E7 GREEK SMALL LETTER TAU
    U'\x03A6',  // E8 GREEK CAPITAL LETTER PHI
    U'\x0398',  // E9 GREEK CAPITAL LETTER THETA
    U'\x03A9',  // EA GREEK CAPITAL LETTER OMEGA
    U'\x03B4',  // EB GREEK SMALL LETTER DELTA
    U'\x221E',  // EC INFINITY
    U'\x03C6',  // ED GREEK SMALL LETTER PHI
    U'\x03B5',  // EE GREEK SMALL LETTER EPSILON
    U'\x2229',  // EF INTERSECTION
    U'\x2261',  // F0 IDENTICAL TO
    U'\x00B1',  // F1 PLUS-MINUS SIGN
    U'\x2265',  // F2 GREATER-THAN OR EQUAL TO
    U'\x2264',  // F3 LESS-THAN OR EQUAL TO
    U'\x2320',  // F4 TOP HALF INTEGRAL
    U'\x2321',  // F5 BOTTOM HALF INTEGRAL
    U'\x00F7',  // F6 DIVISION SIGN
    U'\x2248',  // F7 ALMOST EQUAL TO
    U'\x00B0',  // F8 DEGREE SIGN
    U'\x2219',  // F9 BULLET OPERATOR
    U'\x00B7',  // FA MIDDLE DOT
    U'\x221A',  // FB SQUARE ROOT
    U'\x207F',  // FC SUPERSCRIPT LATIN SMALL LETTER N
    U'\x00B2',  // FD SUPERSCRIPT TWO
    U'\x25A0',  // FE BLACK SQUARE
    U'\x00A0',  // FF NO-BREAK SPACE
};

std::optional<uint8_t> unicode_to_cp437(char32_t code_point) {
    if (code_point == U' ') return 0x20;  // not 0x00, which also shows blank
    // The graphic glyphs of 0x00-0x1F and 0x7F are read as the control bytes they stand for.
    const auto* found =
        std::find(cp437_to_unicode.begin() + 0x20, cp437_to_unicode.end(), code_point);
    if (found != cp437_to_unicode.end())
        return static_cast<uint8_t>(found - cp437_to_unicode.begin());
    return std::nullopt;
}

std::string cp437_utf8(uint8_t byte) {
    const char32_t cp = cp437_to_unicode[byte];
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string cp437_to_utf8(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) out += cp437_utf8(static_cast<uint8_t>(c));
    return out;
}

std::string utf8_to_cp437(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        const std::optional<uint8_t> byte = valid ? unicode_to_cp437(cp) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
        i += valid ? length : 1;
    }
    return out;
}

}  // namespace kax
