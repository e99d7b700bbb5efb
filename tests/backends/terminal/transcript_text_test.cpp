// The transcript written to a terminal that counts as redirected: in its characters.
#include "backends/terminal/transcript_text.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kax {
namespace {

// Runs code page 437 text through transcript_for_terminal with ascii_only as the one trait a case
// sets; the other traits keep their defaults.
std::string recoded(std::string_view cp437, bool ascii_only) {
    TerminalTraits terminal;
    terminal.ascii_only = ascii_only;
    const std::vector<uint8_t> bytes(cp437.begin(), cp437.end());
    return transcript_for_terminal(bytes, terminal);
}

TEST(TranscriptText, GlyphsInTheTerminalsCharactersControlCodesAsTheyAre) {
    struct Case {
        std::string_view cp437;
        bool ascii_only;
        std::string_view expected;
    };
    // Byte 0x8E becomes U+00C4, or plain A under ascii_only, while CR, LF, tab, BEL and 0x7F pass
    // unchanged. The R after \x8E is no hex digit, so the escape ends there.
    const Case cases[] = {
        {"DU \x8ER\r\n", false, "DU \u00C4R\r\n"},
        {"DU \x8ER\r\n", true, "DU AR\r\n"},
        {"\xB0\xB1\xB2", false, "\u2591\u2592\u2593"},
        {"a\tb\a\x7F", false, "a\tb\a\x7F"},
    };
    for (const Case& c : cases) EXPECT_EQ(recoded(c.cp437, c.ascii_only), c.expected) << c.cp437;
}

}  // namespace
}  // namespace kax
