/*
 * Checks where the text screen puts glyphs and the cursor, and how it wraps, scrolls, colours and
 * clears, by calling its operations on a simulated runtime and reading the resulting picture back.
 * Most tests share a fixture that starts the core and clears the screen, so they begin at row 1,
 * column 1 of an empty picture. The refusal and opening tests build their own Core, because there
 * the call ends the program or the state before the start matters. Rows and columns count from 1;
 * column 81 means that column 80 is written and the wrap is still pending.
 */
#include <string>

#include "core/endings.hpp"
#include "sim_fixture.hpp"

namespace kax::test {
namespace {

struct TextScreenTest : ::testing::Test {
    Core core;
    // Must stay below core: members are initialised in declaration order, and this reference is
    // bound through core.rt.
    Runtime& rt = *core.rt;
    void SetUp() override {
        core.start();
        clear_screen(rt);
    }
    Cursor cursor() const { return core.picture().cursor; }
    void expect_cursor(int row, int column) const {
        EXPECT_EQ(cursor().row, row);
        EXPECT_EQ(cursor().column, column);
    }
    // Trailing blanks are not part of the result: a row holding "DU " reads back as "DU".
    std::string row(int r) const { return row_text(core.picture(), r); }
};

TEST_F(TextScreenTest, FitRuleMovesATextThatDoesNotFitToTheNextRow) {
    print_text(rt, "DU ");
    expect_cursor(1, 4);
    // With the cursor at column 4, columns 4 to 80 leave room for exactly 77 glyphs, so this text
    // still fits on row 1.
    print_line(rt, std::string(77, 'a'));
    EXPECT_EQ(row(1), "DU " + std::string(77, 'a'));
    expect_cursor(2, 1);

    print_text(rt, "DU ");
    // One glyph more than the 77 that fit: the whole text moves to row 3 instead of being split
    // across the edge.
    print_line(rt, std::string(78, 'b'));
    EXPECT_EQ(row(2), "DU");
    EXPECT_EQ(row(3), std::string(78, 'b'));
    expect_cursor(4, 1);
}

TEST_F(TextScreenTest, LongLinesWrapEightyToARowWithoutAnEmptyRow) {
    // The 80 glyphs leave the wrap pending, and the line end uses it up: the cursor goes to row 2,
    // not past an empty row to row 3.
    print_line(rt, std::string(80, 'x'));
    expect_cursor(2, 1);
    print_line(rt, std::string(200, 'y'));
    EXPECT_EQ(row(2), std::string(80, 'y'));
    EXPECT_EQ(row(3), std::string(80, 'y'));
    EXPECT_EQ(row(4), std::string(40, 'y'));
    expect_cursor(5, 1);
}

TEST_F(TextScreenTest, EmptyStrings) {
    print_line(rt, "");
    expect_cursor(2, 1);
    // 79 glyphs leave the cursor at column 80; the single one after them still fits there and
    // makes the wrap pending.
    print_text(rt, std::string(79, 'z'));
    print_text(rt, "z");
    expect_cursor(2, 81);
    print_text(rt, "");
    expect_cursor(2, 81);  // nothing at all, even at the pending-wrap position
}

TEST_F(TextScreenTest, TwentyFourLinesScrollTheViewportButNotRowTwentyFive) {
    for (int i = 1; i <= 24; ++i) print_line(rt, "line " + std::to_string(i));
    EXPECT_EQ(row(1), "line 2");
    EXPECT_EQ(row(23), "line 24");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(row(25), "");
    expect_cursor(24, 1);
}

TEST_F(TextScreenTest, GlyphAtThePendingWrapOnRowTwentyFourScrollsFirst) {
    for (int i = 1; i <= 23; ++i) print_line(rt, 'r' + std::to_string(i));
    // Filling row 24 to its last column does not scroll yet; only the next glyph does, so that no
    // line is lost before its room is needed.
    print_text(rt, std::string(80, 'w'));
    expect_cursor(24, 81);
    put_char(rt, 'Q');
    EXPECT_EQ(row(1), "r2");
    EXPECT_EQ(row(23), std::string(80, 'w'));
    EXPECT_EQ(row(24), "Q");
    expect_cursor(24, 2);
}

// A row scrolled in is blank in the attribute current when it scrolls in, whether a line end
// or a glyph at the pending wrap scrolls; the rows moved up keep theirs, row 25 its own. On
// the story's black background blank red and blank grey look alike: the attributes tell.
TEST_F(TextScreenTest, ARowScrolledInTakesTheCurrentAttribute) {
    set_colour(rt, {4});
    for (int i = 1; i <= 24; ++i) print_line(rt, "r");
    set_colour(rt, {20});
    print_text(rt, std::string(80, 'w'));
    put_char(rt, 'Q');
    set_colour(rt, {2});
    put_char(rt, 0x0A);
    std::string expected;
    // The 24 lines scroll once and leave 23 rows of "r"; the 'Q' and the line feed scroll once
    // more each, which leaves 21. Each has one red cell and 79 cells still in the 07 of the first
    // clear.
    for (int r = 1; r <= 21; ++r) expected += "04x1 07x79\n";
    // From row 22 down: the 80 'w', the row scrolled in for 'Q' under colour 20, the row the line
    // feed brought in under colour 2, and row 25, which never scrolled.
    expected += "84x80\n84x80\n02x80\n07x80\n";
    EXPECT_EQ(colour_picture(core.picture()), expected);
    EXPECT_EQ(row(22), std::string(80, 'w'));
    EXPECT_EQ(row(23), "Q");
}

TEST_F(TextScreenTest, Tabs) {
    // Stops lie eight columns apart at 1, 9, 17 and so on, so the stop after column 75 is 81, the
    // pending wrap.
    set_cursor(rt, 1, 75);
    put_char(rt, 0x09);
    expect_cursor(1, 81);
    // The pending wrap is carried out first, then the tab runs from column 1 of row 2 to the stop
    // at 9.
    put_char(rt, 0x09);
    expect_cursor(2, 9);
    set_cursor(rt, 3, 9);
    put_char(rt, 0x09);  // at a stop: at least one space, on to the next stop
    expect_cursor(3, 17);
}

TEST_F(TextScreenTest, ControlCodes) {
    // The literals are split because a hex escape takes every hex digit that follows: "\x08b" in
    // one piece would be a single character.
    print_text(rt,
               "a\x08"
               "b");
    EXPECT_EQ(row(1),
              "a\x08"
              "b");  // 0x08 is a glyph, not a backspace
    // 0x0D acts as a full line end just as 0x0A does: 'd' lands on row 3 and does not overwrite
    // 'c' on row 2.
    print_text(rt,
               "\x0A"
               "c\x0D"
               "d");
    EXPECT_EQ(row(2), "c");
    EXPECT_EQ(row(3), "d");
    expect_cursor(3, 2);

    // One cursor control: where it starts, the code sent and where it must end. 0x1C moves right,
    // 0x1D left, 0x1E up, 0x1F down and 0x0B home. Right from column 80 or 81 goes to the next
    // row's first column, and left from column 1 to column 80 of the row above, but the viewport's
    // corners 1,1 and 24,80 hold the cursor.
    struct Move {
        int row, column;
        uint8_t code;
        int want_row, want_column;
    };
    // Row 25 lies outside the viewport: no cursor control moves the cursor off it.
    const Move moves[] = {
        {5, 10, 0x1C, 5, 11},   {5, 80, 0x1C, 6, 1},    {5, 81, 0x1C, 6, 1},
        {24, 80, 0x1C, 24, 80}, {25, 80, 0x1C, 25, 80}, {5, 10, 0x1D, 5, 9},
        {5, 1, 0x1D, 4, 80},    {1, 1, 0x1D, 1, 1},     {25, 1, 0x1D, 25, 1},
        {5, 10, 0x1E, 4, 10},   {1, 10, 0x1E, 1, 10},   {25, 10, 0x1E, 25, 10},
        {5, 10, 0x1F, 6, 10},   {24, 10, 0x1F, 24, 10}, {25, 10, 0x1F, 25, 10},
        {9, 9, 0x0B, 1, 1},
    };
    for (const Move& m : moves) {
        set_cursor(rt, m.row, m.column);
        put_char(rt, m.code);
        EXPECT_EQ(cursor().row, m.want_row)
            << "code " << int(m.code) << " at " << m.row << "," << m.column;
        EXPECT_EQ(cursor().column, m.want_column)
            << "code " << int(m.code) << " at " << m.row << "," << m.column;
    }
}

TEST_F(TextScreenTest, FormFeedClearsLikeClearScreen) {
    print_line(rt, "text");
    put_char(rt, 0x0C);
    EXPECT_EQ(row(1), "");
    expect_cursor(1, 1);
}

TEST_F(TextScreenTest, SetColourGivesTheAttribute) {
    set_colour(rt, {4});
    EXPECT_EQ(rt.screen.attribute, 0x04);
    clear_screen(rt);
    for (const Cell& c : core.picture().cells) EXPECT_EQ(c, (Cell{0x20, 0x04}));
    set_colour(rt, {20});
    EXPECT_EQ(rt.screen.attribute, 0x84);  // red, blinking
    // An omitted value keeps its setting: foreground 20 still gives 4 plus the blink bit 0x80, and
    // background 9 keeps its low three bits, 1, as 0x10, together 0x94.
    set_colour(rt, {std::nullopt, 9});
    EXPECT_EQ(rt.screen.attribute, 0x94);  // background 9 shows as 1
    set_colour(rt, {std::nullopt, std::nullopt, 3});
    EXPECT_EQ(rt.screen.picture.border, 3);
    print_text(rt, "x");
    EXPECT_EQ(attribute_at(core.picture(), 1, 1), 0x94);
}

TEST(SetColourRefusals, ChangeNothingAndReportIllegalFunctionCall) {
    using Call = void (*)(Runtime&);
    const std::pair<const char*, Call> refused[] = {
        {"foreground 32", [](Runtime& rt) { set_colour(rt, {32}); }},
        {"background 16",
         [](Runtime& rt) {
             set_colour(rt, {std::nullopt, 16});
         }},
        {"border 16",
         [](Runtime& rt) {
             set_colour(rt, {std::nullopt, std::nullopt, 16});
         }},
        {"negative", [](Runtime& rt) { set_colour(rt, {-1}); }},
        {"no values", [](Runtime& rt) { set_colour(rt, {}); }},
        {"only omitted values",
         [](Runtime& rt) {
             set_colour(rt, {std::nullopt, std::nullopt});
         }},
        {"a value after the border",
         [](Runtime& rt) {
             set_colour(rt, {1, 2, 3, 4});
         }},
    };
    // A refused call ends the program, so each row needs a Core of its own.
    for (const auto& [name, call] : refused) {
        Core core;
        core.start();
        clear_screen(*core.rt);
        // Has to be scheduled before the call, since the call itself runs into that pause.
        core.sim.tap_char(system_ticks(10), ' ');  // dismisses the closing pause
        // Named in the capture: clang 14 cannot capture a structured binding.
        EXPECT_EQ(core.ends([&, &call = call] { call(*core.rt); }), exit_status_failure) << name;
        // The values are still those from before the call: {1, 2, 3, 4} must not apply its first
        // three before the fourth is refused.
        EXPECT_EQ(core.rt->screen.foreground, 7) << name;
        EXPECT_EQ(core.rt->screen.background, 0) << name;
        EXPECT_EQ(core.rt->screen.border, 0) << name;
        EXPECT_EQ(core.rt->screen.attribute, 0x07) << name;
        EXPECT_NE(row_text(core.picture(), 2).find("Illegal function call"), std::string::npos)
            << name;
    }
}

TEST_F(TextScreenTest, FunctionKeyLine) {
    // Ten fields of eight columns fill the row; "10" starts at column 73.
    const std::string labels =
        "1       2       3       4       5       6       7       8       9       10";
    print_text(rt, "ab");
    toggle_key_line(rt);
    EXPECT_EQ(row(25), labels);
    expect_cursor(1, 3);
    clear_screen(rt);
    EXPECT_EQ(row(25), labels);  // a clear draws the line again while it is on
    toggle_key_line(rt);
    EXPECT_EQ(row(25), "");
}

TEST(ScreenOpen, DefersTheRowTwentyFiveScrollToTheFirstOperation) {
    Core core;
    // Set before start(), which takes over this cursor. Row 25 is outside the viewport, so the
    // cursor must come up to row 24 and the picture owes one scroll.
    core.sim.start = StartCursor{25, 7, CursorShape::tall, true};
    core.rt->screen.picture.cells[cell_index(2, 1)] = Cell{'S', 0x1F};
    core.start();
    EXPECT_EQ(core.picture().cursor.row, 24);
    EXPECT_EQ(core.picture().cells[cell_index(2, 1)].glyph, 'S');  // nothing happened yet
    put_char(*core.rt, 'x');
    // The first operation pays the owed scroll before it writes: 'S' moves from row 2 to row 1,
    // and 'x' keeps the start column 7, behind six blanks.
    EXPECT_EQ(core.picture().cells[cell_index(1, 1)], (Cell{'S', 0x1F}));
    EXPECT_EQ(row_text(core.picture(), 24), std::string(6, ' ') + "x");
    EXPECT_FALSE(core.picture().cursor.visible);
    EXPECT_EQ(core.ends([&] { end_program(*core.rt); }), exit_status_success);
    EXPECT_TRUE(core.picture().cursor.visible);
    EXPECT_EQ(core.picture().cursor.shape, CursorShape::tall);  // the start shape comes back
}

TEST(ScreenOpen, NoScreenOperationMeansNothingPresented) {
    Core core;
    core.start();
    // Ending must present nothing either, although it restores the cursor when the screen was
    // used.
    EXPECT_EQ(core.ends([&] { end_program(*core.rt); }), exit_status_success);
    EXPECT_TRUE(core.sim.presents.empty());
}

}  // namespace
}  // namespace kax::test
