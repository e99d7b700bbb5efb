// The replies to the terminal queries picked out of the input, whole and split anywhere.
#include "backends/terminal/terminal_replies.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

// The start's batch asks the cursor and the cursor after a glyph; the others ask no cursor.
constexpr ReplyPlan cursors{.cursor_reports = 2};
constexpr ReplyPlan no_cursor{};
// With a fence the batch ends at one more cursor report after the two asked for, not at the
// attributes. In "\x1b[3;1R\x1b[1;4R\x1b[3;1Rx" the first report gives the cursor, the second the
// cursor after the glyph, and the third is consumed as the end, so only the x is left.
constexpr ReplyPlan fenced{.cursor_reports = 2, .fenced = true};

struct Case {
    const char* name;
    std::string bytes;
    ReplyPlan plan;
    std::optional<std::pair<int, int>> cursor;
    // An answer of 0 differs from no answer: "\x1b[?0u" must give 0, while an empty optional means
    // no flags reply was taken.
    std::optional<int> flags;
    bool attributes;
    std::string rest;
    std::optional<int> shape = {};
    std::optional<std::pair<int, int>> after_glyph = {};
    // Defaults to the member declared above it, so attributes must stay before it. Rows with the
    // fenced plan set it themselves, because there the two can differ: attributes without the
    // fence are true and still not complete.
    bool complete = attributes;
    std::optional<int> kind = {};
};

// A hex escape swallows each hex digit that follows it, so the character after \x1b in a literal
// must not be one; here it is a bracket, a P or a backslash.
const std::vector<Case> cases = {
    {"cursor and attributes", "\x1b[5;10R\x1b[?62;22c", cursors, std::pair{5, 10}, {}, true, ""},
    {"keyboard flags before the attributes", "\x1b[3;1R\x1b[?0u\x1b[?62c", cursors, std::pair{3, 1},
     0, true, ""},
    {"flags read back", "\x1b[?27u\x1b[?1;2c", no_cursor, {}, 27, true, ""},
    {"flags after the attributes are not an answer",
     "\x1b[?62c\x1b[?0u",
     no_cursor,
     {},
     {},
     true,
     "\x1b[?0u"},
    {"keys typed meanwhile stay in order",
     "a\x1b[A\x1b[5;1Rb\x1b[?1;2cz",
     cursors,
     std::pair{5, 1},
     {},
     true,
     "a\x1b[Abz"},
    {"a cursor reply nobody asked for is a key",
     "\x1b[1;2R\x1b[?6c",
     no_cursor,
     {},
     {},
     true,
     "\x1b[1;2R"},
    {"no attributes yet", "\x1b[2;2R\x1b[?0u", cursors, std::pair{2, 2}, 0, false, ""},
    {"unfinished", "x\x1b[5;1", cursors, {}, {}, false, "x\x1b[5;1"},
    {"the cursor shape and the width of a glyph",
     "\x1b[7;1R\x1b[1;3R\x1bP1$r2 q\x1b\\\x1b[?64;1c",
     cursors,
     std::pair{7, 1},
     {},
     true,
     "",
     2,
     std::pair{1, 3}},
    {"a shape answered loosely, and a refused request dropped",
     "\x1bP0$r\x1b\\\x1bP1$r 4 q\x1b\\x\x1b[?1c",
     no_cursor,
     {},
     {},
     true,
     "x",
     4},
    {"an unfinished string waits", "\x1bP1$r2 q\x1b", no_cursor, {}, {}, false, "\x1bP1$r2 q\x1b"},
    {"a terminal that never answers the attributes: the fence ends the batch",
     "\x1b[3;1R\x1b[1;4R\x1b[3;1Rx",
     fenced,
     std::pair{3, 1},
     {},
     false,
     "x",
     {},
     std::pair{1, 4},
     true},
    {"the attributes, then the fence",
     "\x1b[5;10R\x1b[1;2R\x1b[?62c\x1b[5;10Rz",
     fenced,
     std::pair{5, 10},
     {},
     true,
     "z",
     {},
     std::pair{1, 2},
     true},
    {"the attributes without the fence yet",
     "\x1b[5;10R\x1b[1;2R\x1b[?62c",
     fenced,
     std::pair{5, 10},
     {},
     true,
     "",
     {},
     std::pair{1, 2},
     false},
    {"the secondary attributes name the terminal's kind",
     "\x1b[>83;40900;0c\x1b[?1;2c",
     no_cursor,
     {},
     {},
     true,
     "",
     {},
     {},
     true,
     83},
};

TEST(TerminalReplies, TakenWholeAndSplitAtEveryByte) {
    for (const Case& c : cases) {
        // Both ends count: at 0 the first call gets no bytes, and at the full size the second gets
        // only what the first left. Splitting "\x1b[?62c\x1b[?0u" at 6 hands the flags over alone,
        // and they must still be left as input because r already holds the attributes.
        for (std::size_t at = 0; at <= c.bytes.size(); ++at) {
            std::string bytes = c.bytes.substr(0, at);
            TerminalReplies r;
            take_replies(bytes, r, c.plan);
            // The tail joins whatever the first call left, so a reply cut at "\x1b[5;" is whole
            // again once "10R" arrives. The same r goes into both calls, which keeps the count of
            // cursor reports right across the split.
            bytes += c.bytes.substr(at);
            take_replies(bytes, r, c.plan);
            EXPECT_EQ(r.cursor, c.cursor) << c.name << ", split at " << at;
            EXPECT_EQ(r.keyboard_flags, c.flags) << c.name << ", split at " << at;
            EXPECT_EQ(r.attributes, c.attributes) << c.name << ", split at " << at;
            EXPECT_EQ(bytes, c.rest) << c.name << ", split at " << at;
            EXPECT_EQ(r.cursor_shape, c.shape) << c.name << ", split at " << at;
            EXPECT_EQ(r.cursor_after_glyph, c.after_glyph) << c.name << ", split at " << at;
            EXPECT_EQ(r.complete(c.plan), c.complete) << c.name << ", split at " << at;
            EXPECT_EQ(r.terminal_kind, c.kind) << c.name << ", split at " << at;
        }
    }
}

}  // namespace
}  // namespace kax
