// The UTF-8 decoder fed byte by byte: whole characters, characters split across feeds,
// and every kind of malformed input, each as the code points and drops it gives.
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kax {
namespace {

// Decodes the parts in turn with one decoder: each character as itself, each dropped byte
// or broken character as '?', and '+' for a character still pending at the end.
std::u32string decode(const std::vector<std::string>& parts) {
    Utf8Decoder decoder;
    std::u32string out;
    for (const std::string& part : parts) {
        for (const char c : part) {
            const auto byte = static_cast<uint8_t>(c);
            char32_t code_point = 0;
            Utf8Step step = utf8_feed(decoder, byte, code_point);
            if (step == Utf8Step::broken) {
                out += U'?';
                step = utf8_feed(decoder, byte, code_point);
            }
            if (step == Utf8Step::character) out += code_point;
            if (step == Utf8Step::malformed) out += U'?';
        }
    }
    if (utf8_pending(decoder)) out += U'+';
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    std::u32string decoded;
};

const Case cases[] = {
    {"ASCII, control bytes included", "a\x1b\r\x7f", U"a\x1b\r\x7f"},
    {"two bytes", "\xc3\x84\xc3\xa5", U"Äå"},
    {"three bytes", "\xe2\x95\x94\xe2\x82\xac", U"╔€"},
    {"four bytes", "\xf0\x9f\x98\x80", U"\U0001F600"},
    {"the last code point", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
    {"a stray continuation byte", "\x80q", U"?q"},
    {"leads that never lead", "\xc0\xc1\xf5\xff", U"????"},
    {"cut short by ASCII", "\xe2\x82q", U"?q"},
    {"cut short by another lead", "\xc3\xc3\x84", U"?Ä"},
    {"an overlong form", "\xe0\x80\x80", U"???"},
    {"a surrogate", "\xed\xa0\x80", U"???"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", U"????"},
    {"pending at the end", "a\xe2\x82", U"a+"},
};

TEST(Utf8, EveryCaseWholeAndSplitAtEveryByte) {
    for (const Case& c : cases) {
        EXPECT_EQ(decode({c.bytes}), c.decoded) << c.name;
        for (std::size_t at = 1; at < c.bytes.size(); ++at) {
            EXPECT_EQ(decode({c.bytes.substr(0, at), c.bytes.substr(at)}), c.decoded)
                << c.name << ", split at " << at;
        }
    }
}

TEST(Utf8, EncodesWhatItDecodes) {
    for (const char32_t cp : {U'\0', U'A', U'\x7F', U'\x80', U'Ä', U'\x7FF', U'\x800', U'╔',
                              U'\xFFFF', U'\U00010000', U'\U0010FFFF'}) {
        std::string bytes;
        append_utf8(bytes, cp);
        EXPECT_EQ(decode({bytes}), std::u32string(1, cp)) << int(cp);
    }
}

TEST(Utf8, DecodesAWholeText) {
    EXPECT_EQ(utf8_decode("K\xC3\x84X"), U"KÄX");
    EXPECT_EQ(utf8_decode("a\xFF"
                          "b"),
              U"ab");  // a byte that starts nothing
    EXPECT_EQ(utf8_decode("\xC3"
                          "z\xE2\x95"),
              U"z");  // cut short, and at the end
    EXPECT_EQ(utf8_decode(""), U"");
}

}  // namespace
}  // namespace kax
