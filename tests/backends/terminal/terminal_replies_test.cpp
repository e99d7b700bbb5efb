// The replies to the terminal queries picked out of the input, whole and split anywhere.
#include "backends/terminal/terminal_replies.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

// The input is bytes, and rest is what must be left in it for the key decoder once the replies are
// cut out. An empty optional means that the reply must not be reported.
struct Case {
    const char* name;
    std::string bytes;
    bool want_cursor;
    std::optional<std::pair<int, int>> cursor;
    std::optional<int> flags;
    bool attributes;
    std::string rest;
    // The last two fields have defaults, so rows that expect neither can stop at rest.
    std::optional<int> shape = {};
    std::optional<std::pair<int, int>> after_glyph = {};
};

// The attributes reply closes the answers, so keyboard flags that come after it stay in the input.
// With want_cursor false, ESC [1;2R is left as well, since xterm sends the same bytes for
// Shift+F3. When two cursor reports come, the first fills cursor and the second
// cursor_after_glyph, here 7,1 and 1,3.
const std::vector<Case> cases = {
    {"cursor and attributes", "\x1b[5;10R\x1b[?62;22c", true, std::pair{5, 10}, {}, true, ""},
    {"keyboard flags before the attributes", "\x1b[3;1R\x1b[?0u\x1b[?62c", true, std::pair{3, 1}, 0,
     true, ""},
    {"flags read back", "\x1b[?27u\x1b[?1;2c", false, {}, 27, true, ""},
    {"flags after the attributes are not an answer",
     "\x1b[?62c\x1b[?0u",
     false,
     {},
     {},
     true,
     "\x1b[?0u"},
    {"keys typed meanwhile stay in order",
     "a\x1b[A\x1b[5;1Rb\x1b[?1;2cz",
     true,
     std::pair{5, 1},
     {},
     true,
     "a\x1b[Abz"},
    {"a cursor reply nobody asked for is a key",
     "\x1b[1;2R\x1b[?6c",
     false,
     {},
     {},
     true,
     "\x1b[1;2R"},
    {"no attributes yet", "\x1b[2;2R\x1b[?0u", true, std::pair{2, 2}, 0, false, ""},
    {"unfinished", "x\x1b[5;1", true, {}, {}, false, "x\x1b[5;1"},
    {"the cursor shape and the width of a glyph",
     "\x1b[7;1R\x1b[1;3R\x1bP1$r2 q\x1b\\\x1b[?64;1c",
     true,
     std::pair{7, 1},
     {},
     true,
     "",
     2,
     std::pair{1, 3}},
    {"a shape answered loosely, and a refused request dropped",
     "\x1bP0$r\x1b\\\x1bP1$r 4 q\x1b\\x\x1b[?1c",
     false,
     {},
     {},
     true,
     "x",
     4},
    {"an unfinished string waits", "\x1bP1$r2 q\x1b", false, {}, {}, false, "\x1bP1$r2 q\x1b"},
};

TEST(TerminalReplies, TakenWholeAndSplitAtEveryByte) {
    for (const Case& c : cases) {
        // The bound is inclusive, so the first and last rounds hand over the whole input in one
        // call and nothing in the other.
        for (std::size_t at = 0; at <= c.bytes.size(); ++at) {
            std::string bytes = c.bytes.substr(0, at);
            TerminalReplies r;
            // This call must leave an unfinished sequence in bytes: split after ESC [5; the rest
            // 10R completes it below and the cursor becomes 5,10.
            take_replies(bytes, r, c.want_cursor);
            bytes += c.bytes.substr(at);
            // The same r is passed again because it carries what was already answered. Split just
            // after the attributes, only r.attributes tells this call that the flags which follow
            // are a key's bytes.
            take_replies(bytes, r, c.want_cursor);
            EXPECT_EQ(r.cursor, c.cursor) << c.name << ", split at " << at;
            EXPECT_EQ(r.keyboard_flags, c.flags) << c.name << ", split at " << at;
            EXPECT_EQ(r.attributes, c.attributes) << c.name << ", split at " << at;
            EXPECT_EQ(bytes, c.rest) << c.name << ", split at " << at;
            EXPECT_EQ(r.cursor_shape, c.shape) << c.name << ", split at " << at;
            EXPECT_EQ(r.cursor_after_glyph, c.after_glyph) << c.name << ", split at " << at;
        }
    }
}

}  // namespace
}  // namespace kax
