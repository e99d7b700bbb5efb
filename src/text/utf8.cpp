/*
 * Decodes UTF-8 a byte at a time and encodes code points back. A byte with no character pending
 * goes to start(), which looks it up in the table and sets up the decoder for what must follow.
 * Later bytes go through utf8_feed(), which checks the range and shifts in six bits each. All
 * state between calls lies in the caller's Utf8Decoder, and utf8_decode() runs one over a whole
 * text.
 */
#include "text/utf8.hpp"

namespace kax {

namespace {

constexpr uint8_t continuation_low = 0x80;
constexpr uint8_t continuation_high = 0xBF;

struct Lead {
    uint8_t first, last;  // lead bytes
    uint8_t missing;      // continuation bytes that follow
    uint8_t low, high;    // the range of the first of them
};

// The well-formed lead bytes and what may follow each.
constexpr Lead leads[] = {
    {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF},  // no overlong form
    {0xE1, 0xEC, 2, 0x80, 0xBF}, {0xED, 0xED, 2, 0x80, 0x9F},  // no surrogate
    {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},  // no overlong form
    {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},  // nothing past U+10FFFF
};

// Must be called only with no character pending. It never returns broken, which is what lets a
// refused byte be fed again without looping.
Utf8Step start(Utf8Decoder& d, uint8_t byte, char32_t& character) {
    if (byte < 0x80) {
        character = byte;
        return Utf8Step::character;
    }
    for (const Lead& lead : leads) {
        if (byte < lead.first || byte > lead.last) continue;
        d.missing = lead.missing;
        d.next_low = lead.low;
        d.next_high = lead.high;
        // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three missing
        // bytes. So 0xE2 leaves 2, and 0x82 and 0xAC then make it 0x82 and 0x20AC.
        d.code_point = byte & (0x3F >> lead.missing);
        return Utf8Step::more;
    }
    return Utf8Step::malformed;
}

}  // namespace

Utf8Step utf8_feed(Utf8Decoder& d, uint8_t byte, char32_t& character) {
    if (d.missing == 0) return start(d, byte, character);
    if (byte < d.next_low || byte > d.next_high) {
        d = Utf8Decoder{};
        return Utf8Step::broken;
    }
    d.code_point = (d.code_point << 6) | (byte & 0x3F);
    // Only the first continuation byte has a narrowed range; the ones after it may be anything
    // from 0x80 to 0xBF.
    d.next_low = continuation_low;
    d.next_high = continuation_high;
    if (--d.missing > 0) return Utf8Step::more;
    character = d.code_point;
    return Utf8Step::character;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string utf8_decode(std::string_view utf8) {
    std::u32string out;
    Utf8Decoder decoder;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const Utf8Step step = utf8_feed(decoder, static_cast<uint8_t>(utf8[i]), c);
        // A broken step has reset the decoder but not used the byte, so the same index is fed
        // again and may start a character: 0xC3 0x41 gives just 'A'.
        if (step != Utf8Step::broken) ++i;
        if (step == Utf8Step::character) out.push_back(c);
    }
    return out;
}

}  // namespace kax
