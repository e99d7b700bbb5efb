// What a terminal can do, from TERM and from its answers at start.
#include "backends/terminal/terminal_traits.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

TEST(TerminalTraits, TheEnvironmentsPart) {
    struct Case {
        const char* term;
        bool tmux;
        ColourMode colour;
        bool keyboard_query;
        bool shape_query;
        int shape_back;
    };
    // The same name can give different traits: "screen" has 16 colours without the tmux flag and
    // direct colour with it. An unset TERM is expected to behave like xterm-256color.
    const Case cases[] = {
        {"xterm-256color", false, ColourMode::direct, true, true, 0},
        {nullptr, false, ColourMode::direct, true, true, 0},
        {"linux", false, ColourMode::ansi16, false, false, 0},
        {"screen", false, ColourMode::ansi16, true, false, 0},
        {"screen.xterm-256color", false, ColourMode::ansi16, true, false, 0},
        {"screen", true, ColourMode::direct, true, false, 0},  // tmux calls itself screen
        {"tmux-256color", true, ColourMode::direct, true, false, 0},
        {"st-256color", false, ColourMode::direct, false, true, 0},
        {"rxvt-unicode-256color", false, ColourMode::direct, true, true, 2},
        {"Eterm", false, ColourMode::ansi16, true, true, 0},
    };
    for (const Case& c : cases) {
        const TerminalTraits t = traits_of_environment(c.term, c.tmux, false);
        // Building a std::string from a null pointer is undefined, so the unset case gets a
        // printable name first.
        const std::string name = c.term ? c.term : "(unset)";
        EXPECT_EQ(t.colour, c.colour) << name;
        EXPECT_EQ(t.keyboard_query, c.keyboard_query) << name;
        EXPECT_EQ(t.cursor_shape_query, c.shape_query) << name;
        EXPECT_EQ(t.cursor_shape_back, c.shape_back) << name;
        EXPECT_TRUE(t.can_draw) << name;
    }
    // Kept out of the table because the loop expects can_draw of each row.
    EXPECT_FALSE(traits_of_environment("dumb", false, false).can_draw);
    // Both terminals get 16 colours, but only on the Linux console does bold make a colour bright.
    EXPECT_TRUE(traits_of_environment("linux", false, false).bright_by_bold);
    EXPECT_FALSE(traits_of_environment("screen", false, false).bright_by_bold);
    EXPECT_EQ(traits_of_environment("linux", false, false).cursor_form, CursorForm::linux_console);
    EXPECT_TRUE(traits_of_environment("xterm-kitty", false, false).blink_by_timer);
    EXPECT_TRUE(traits_of_environment("xterm", false, true).ascii_only);
}

TEST(TerminalTraits, TheAnswersPart) {
    TerminalTraits t = traits_of_environment("rxvt-unicode", false, false);
    // One set of replies serves the whole test and is changed step by step, so each later block
    // also sees the values set before it.
    TerminalReplies r;
    take_answers(t, r);
    EXPECT_EQ(t.cursor_shape_back, 2) << "no answer: urxvt's own default";
    EXPECT_FALSE(t.ambiguous_wide);
    EXPECT_FALSE(t.kitty_keyboard);

    r.cursor_shape = 4;
    r.cursor = std::pair{7, 1};
    // The glyph started at column 1, so a cursor at column 3 means it took two columns, and the
    // terminal counts as ambiguous_wide; column 2 below means one column.
    r.cursor_after_glyph = std::pair{1, 3};
    // Having an answer is what turns kitty_keyboard on, even when the flags are 0.
    r.keyboard_flags = 0;
    take_answers(t, r);
    EXPECT_EQ(t.cursor_shape_back, 4);
    EXPECT_TRUE(t.ambiguous_wide);
    EXPECT_TRUE(t.kitty_keyboard);

    TerminalTraits narrow;
    r.cursor_after_glyph = std::pair{1, 2};
    r.cursor_shape = 99;  // not a shape: the default stays
    take_answers(narrow, r);
    EXPECT_FALSE(narrow.ambiguous_wide);
    EXPECT_EQ(narrow.cursor_shape_back, 0);

    TerminalTraits st = traits_of_environment("st-256color", false, false);
    // r still holds keyboard flags of 0 from above, yet they must not count, because this
    // terminal's keyboard_query is false.
    take_answers(st, r);
    EXPECT_FALSE(st.kitty_keyboard) << "never asked";

    // The glyph moved the cursor a column per UTF-8 byte.
    TerminalTraits bytewise = traits_of_environment("xterm", false, false);
    // Column 4 is three columns on from column 1. That must not be taken for a wide glyph: the
    // terminal falls back to ASCII and 16 colours, and ambiguous_wide stays false.
    r.cursor_after_glyph = std::pair{1, 4};
    take_answers(bytewise, r);
    EXPECT_TRUE(bytewise.ascii_only);
    EXPECT_EQ(bytewise.colour, ColourMode::ansi16);
    EXPECT_FALSE(bytewise.ambiguous_wide);
}

// GNU screen and tmux both call themselves screen; their answers to the kind query tell.
TEST(TerminalTraits, TheKindAnsweredDecidesBetweenScreenAndTmux) {
    struct Case {
        const char* term;
        bool tmux;
        std::optional<int> kind;
        ColourMode colour;
        bool background_erase;
    };
    // An answered kind outweighs the tmux flag: 83 gives screen's traits though the flag is set,
    // and 84 gives tmux's though it is not. Without an answer the name and the flag decide. For
    // xterm an 83 changes nothing.
    const Case cases[] = {
        {"screen", true, 83, ColourMode::ansi16, false},  // screen inside tmux
        {"screen", false, 84, ColourMode::direct, true},  // tmux inside screen
        {"screen", false, {}, ColourMode::ansi16, false},
        {"tmux-256color", true, {}, ColourMode::direct, true},
        {"xterm", false, 83, ColourMode::direct, true},  // never asked
    };
    for (const Case& c : cases) {
        TerminalTraits t = traits_of_environment(c.term, c.tmux, false);
        // The string_view makes this compare the text rather than the pointers. It needs a term
        // that is not null, which holds for the rows of this table.
        EXPECT_EQ(t.kind_query, std::string_view(c.term) != "xterm") << c.term;
        TerminalReplies r;
        r.terminal_kind = c.kind;
        take_answers(t, r);
        EXPECT_EQ(t.colour, c.colour) << c.term << " " << c.kind.value_or(0);
        EXPECT_EQ(t.background_erase, c.background_erase) << c.term << " " << c.kind.value_or(0);
    }
}

}  // namespace
}  // namespace kax
