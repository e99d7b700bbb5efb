/*
 * Drives the editor for typed answers with prepared keystrokes and checks the text, the edit
 * position, the screen, the cursor and the bells. Keys are either put straight into the keyboard
 * queue or timed in the simulation; then edit_turn handles what is waiting, or read_answer runs
 * until a line is accepted. A Core has to be started before its screen is cleared, and any prompt
 * printed before begin_line, because the line starts where the cursor stands. One table holds the
 * cases for single keys, each run on a fresh Core; the other tests cover Enter, refused lines and
 * the key line.
 */
#include "console/answer_input.hpp"
#include "sim_fixture.hpp"

namespace kax::test {
namespace {

// Also makes the control keys, which arrive as bytes: 8 is Backspace, 9 Tab, 13 Enter and 27 Esc.
Keystroke ch(uint8_t c) {
    return typed(c);
}
// A key without a character has byte 0 and is told by its Key value alone.
Keystroke key(Key k) {
    return Keystroke{0, k};
}
// The three flags are shift, ctrl and alt, in that order, as this helper and the next two show.
Keystroke shift(Key k) {
    return Keystroke{0, k, true, false, false};
}
Keystroke ctrl(Key k) {
    return Keystroke{0, k, false, true, false};
}
Keystroke alt(Key k) {
    return Keystroke{0, k, false, false, true};
}
const Keystroke ins = key(Key::ins);

// One keystroke for each byte, with no decoding: "\r" becomes Enter, and 0x8E stays a single key.
std::vector<Keystroke> typing(std::string_view bytes) {
    std::vector<Keystroke> out;
    for (const char b : bytes) out.push_back(ch(static_cast<uint8_t>(b)));
    return out;
}

// Skips the simulated clock: all the keys are waiting before the editor first looks, so it can
// take a run of typed bytes as one group.
void queue_keys(Runtime& rt, const std::vector<Keystroke>& keys) {
    for (const Keystroke& k : keys) rt.keyboard.queue.push(k);
}

// An editor at (1, 1) of a cleared screen, behind "? ".
struct LineTest : ::testing::Test {
    Core core;
    // Refers into core, so it has to be declared after it: members are initialised in the order of
    // declaration.
    Runtime& rt = *core.rt;
    void SetUp() override {
        core.start();
        clear_screen(rt);
    }
    // Rows first..first+count-1 as one string of glyph bytes.
    std::string rows(int first, int count) const {
        std::string out;
        for (int r = first; r < first + count; ++r) out += row_bytes(core.picture(), r);
        return out;
    }
};

// One row of the key table: how the line is set up, the keys under test, and the state expected
// after them.
struct KeyCase {
    const char* name;
    std::string start;  // typed first; then Home and Right steps to the start position
    // Also the number of Rights pressed after Home. It must not exceed the length of the start
    // text, because Right at the end adds a space or, on a full line, rings the bell.
    std::size_t start_position;
    std::vector<Keystroke> keys;
    std::string text;
    std::size_t position;
    // The mode after the keys. Each line begins in overwrite mode, so a case that needs insert
    // mode presses Ins itself.
    bool insert;
    // Counts every bell of the run, so the setup keys must not ring any.
    std::size_t bells;
};

// Exactly as long as an answer may be, so one more byte at its end is refused.
const std::string full(255, 'x');
// Split in two because a hex escape takes all the hex digits that follow: "\x8EB" would be read as
// one number.
const std::string ae_b =
    "\x8E"
    "B";  // ÄB

// clang-format off
const KeyCase key_cases[] = {
    // Erasing and moving.
    {"Backspace at 0 deletes the byte at the cursor", "abc", 0, {ch(8)}, "bc", 0, false, 0},
    {"Backspace inside", "abc", 2, {ch(8)}, "ac", 1, false, 0},
    {"Backspace on an empty line", "", 0, {ch(8)}, "", 0, false, 0},
    {"Del at the end does nothing", "abc", 3, {key(Key::del)}, "abc", 3, false, 0},
    {"Del inside", "abc", 1, {key(Key::del)}, "ac", 1, false, 0},
    {"Right at the end adds a space", "abc", 3, {key(Key::right)}, "abc ", 4, false, 0},
    {"Ctrl+Backslash and Ctrl+] step", "abc", 1, {ch(28), ch(28), ch(29)}, "abc", 2, false, 0},
    {"Left at 0 stays", "abc", 0, {key(Key::left)}, "abc", 0, false, 0},
    {"Home goes to 0", "abc", 2, {key(Key::home)}, "abc", 0, false, 0},
    {"Ctrl+K, then Ctrl+N goes to the end", "abc", 1, {ch(11), ch(14)}, "abc", 3, false, 0},
    {"Ctrl+End cuts at the edit position", "abcdef", 2, {ctrl(Key::end)}, "ab", 2, false, 0},
    {"Ctrl+E cuts", "abcdef", 4, {ch(5)}, "abcd", 4, false, 0},
    {"Esc empties the line", "abc", 2, {ch(27)}, "", 0, false, 0},
    {"Ctrl+U empties the line", "abc", 1, {ch(21)}, "", 0, false, 0},
    // Typing and Tab.
    {"Overwrite replaces and lengthens", "abc", 2, typing("XY"), "abXY", 4, false, 0},
    {"Ins then typing inserts", "abc", 1, {ins, ch('X'), ch('Y')}, "aXYbc", 3, true, 0},
    {"Tab at 5 replaces three", "abcdefghij", 5, {ch(9)}, "abcde   ij", 8, false, 0},
    {"Tab at 8 applies eight", "abcdefghij", 8, {ch(9)}, "abcdefgh        ", 16, false, 0},
    {"Tab in insert mode inserts", "abcdefghij", 5, {ins, ch(9)}, "abcde   fghij", 8, true, 0},
    {"Control characters that are typed", "", 0,
     {ch(1), ch(4), ch(26)}, "\x01\x04\x1A", 3, false, 0},
    // Keys that turn insert mode off ...
    {"Left ends insert mode", "abc", 2, {ins, key(Key::left)}, "abc", 1, false, 0},
    {"Right ends insert mode", "abc", 2, {ins, key(Key::right)}, "abc", 3, false, 0},
    {"Home ends insert mode", "abc", 2, {ins, key(Key::home)}, "abc", 0, false, 0},
    {"End ends insert mode", "abc", 2, {ins, key(Key::end)}, "abc", 3, false, 0},
    {"Ctrl+Left ends insert mode", "abc", 2, {ins, ctrl(Key::left)}, "abc", 0, false, 0},
    {"Ctrl+Right ends insert mode", "abc", 2, {ins, ctrl(Key::right)}, "abc", 3, false, 0},
    {"Ctrl+End ends insert mode", "abc", 2, {ins, ctrl(Key::end)}, "ab", 2, false, 0},
    {"Esc ends insert mode", "abc", 2, {ins, ch(27)}, "", 0, false, 0},
    {"Ctrl+J ends insert mode and does nothing else", "abc", 2, {ins, ch(10)}, "abc", 2, false, 0},
    // ... and keys that keep it.
    {"Backspace keeps insert mode", "abc", 2, {ins, ch(8)}, "ac", 1, true, 0},
    {"Del keeps insert mode", "abc", 1, {ins, key(Key::del)}, "ac", 1, true, 0},
    {"Ins flips insert mode back", "abc", 2, {ins, ins}, "abc", 2, false, 0},
    {"Ctrl+R flips insert mode", "abc", 2, {ch(18)}, "abc", 2, true, 0},
    {"Ctrl+T keeps insert mode", "abc", 2, {ins, ch(20), ch(20)}, "abc", 2, true, 0},
    {"F1 keeps insert mode", "abc", 2, {ins, key(Key::f1)}, "abc", 2, true, 0},
    // Word moves.
    {"Ctrl+Left from the end of foo  bar", "foo  bar", 8,
     {ctrl(Key::left)}, "foo  bar", 5, false, 0},
    {"Ctrl+Right from 0 of foo  bar", "foo  bar", 0, {ctrl(Key::right)}, "foo  bar", 5, false, 0},
    {"Ctrl+B twice reaches 0", "foo  bar", 8, {ch(2), ch(2)}, "foo  bar", 0, false, 0},
    {"Ctrl+F twice reaches the end", "foo  bar", 0, {ch(6), ch(6)}, "foo  bar", 8, false, 0},
    {"Ctrl+Left on ÄB from the end", ae_b, 2, {ctrl(Key::left)}, ae_b, 1, false, 0},
    {"Ctrl+Left on ÄB from the B", ae_b, 1, {ctrl(Key::left)}, ae_b, 0, false, 0},
    {"Ctrl+Right on ÄB from 0", ae_b, 0, {ctrl(Key::right)}, ae_b, 1, false, 0},
    // Bells and keys without effect.
    {"Up, Down, Alt+A and Shift+F1 bell", "abc", 1,
     {key(Key::up), key(Key::down), alt(Key::letter), shift(Key::f1)}, "abc", 1, false, 4},
    {"Ctrl+G, L, ^, _, Home, PgDn, F10 and Ctrl+2 bell", "abc", 1,
     {ch(7), ch(12), ch(30), ch(31),
      ctrl(Key::home), ctrl(Key::page_down), ctrl(Key::f10), ctrl(Key::digit)},
     "abc", 1, false, 8},
    {"F1, F12, PgUp, PgDn, Shift+Tab, Alt+digit and 253 do nothing", "abc", 1,
     {key(Key::f1), key(Key::f12), key(Key::page_up), key(Key::page_down),
      shift(Key::tab), alt(Key::digit), ch(253)},
     "abc", 1, false, 0},
    // The 255-byte limit: one bell per refused group.
    {"A full line bells at its end in overwrite mode", full, 255,
     typing("yz"), full, 255, false, 1},
    {"A full line still replaces inside", full, 0,
     typing("yz"), "yz" + full.substr(2), 2, false, 0},
    {"Right at the end of a full line bells", full, 255, {key(Key::right)}, full, 255, false, 1},
    {"Tab at the end of a full line bells", full, 255, {ch(9)}, full, 255, false, 1},
    {"A full line bells in insert mode anywhere", full, 3, {ins, ch('y')}, full, 3, true, 1},
    {"A group that would pass the limit is taken up to it", std::string(250, 'x'), 250,
     typing("abcdef"), std::string(250, 'x') + "abcde", 255, false, 1},
    {"In insert mode too", std::string(250, 'x'), 2,
     {ins, ch('a'), ch('b'), ch('c'), ch('d'), ch('e'), ch('f')},
     "xxabcde" + std::string(248, 'x'), 7, true, 1},
    {"A group that just fits", std::string(250, 'x'), 250, typing("abcde"),
     std::string(250, 'x') + "abcde", 255, false, 0},
    // A Tab is one keystroke: its spaces go in whole or not at all, and the next byte is taken.
    {"Tab at 250 is dropped whole with one bell", std::string(250, 'x'), 250,
     {ch(9), ch('y')}, std::string(250, 'x') + "y", 251, false, 1},
    {"Tab at 250 of a full line is dropped whole", full, 250, {ch(9)}, full, 250, false, 1},
    {"Tab at 250 in insert mode is dropped whole", std::string(250, 'x'), 250,
     {ins, ch(9), ch('y')}, std::string(250, 'x') + "y", 251, true, 1},
};
// clang-format on

TEST(AnswerLineKeys, EachRowOfTheKeyTable) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.name);
        // A new Core for each row keeps the bells, the screen and the queue of one case out of the
        // next.
        Core one;
        Runtime& r = *one.rt;
        one.start();
        clear_screen(r);
        print_byte(r, '?');
        print_byte(r, ' ');
        // Called after the prompt is printed, so the answer begins in column 3.
        AnswerLine line = begin_line(r);
        queue_keys(r, typing(c.start));
        queue_keys(r, {key(Key::home)});
        // The parentheses matter: they ask for start_position copies of Right, whereas braces
        // would mean a list of elements.
        queue_keys(r, std::vector<Keystroke>(c.start_position, key(Key::right)));
        queue_keys(r, c.keys);
        while (key_waiting(r.keyboard)) edit_turn(r, line);
        // One more turn waits for a key, showing the line and the cursor; F1 changes nothing.
        one.sim.tap(one.sim.now + system_ticks(1), Key::f1, key(Key::f1));
        edit_turn(r, line);

        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.position, c.position);
        EXPECT_EQ(line.insert, c.insert);
        EXPECT_EQ(one.sim.bells.size(), c.bells);
        const ScreenPicture& shown = one.sim.screen();
        std::string expected = "? " + c.text;
        // Four rows are 320 cells, more than the 2 + 255 that the longest line takes, so the
        // blanks after the text are checked too. This catches bytes left behind when a line gets
        // shorter.
        expected.resize(4 * screen_columns, ' ');
        std::string grid;
        for (int row = 1; row <= 4; ++row) grid += row_bytes(shown, row);
        EXPECT_EQ(grid, expected);
        // Counts cells from 0 at the prompt. Position 78 is cell 80, which gives row 2, column 1;
        // position 255 is cell 257, row 4, column 18.
        const int cell = 2 + static_cast<int>(c.position);
        EXPECT_EQ(shown.cursor, (Cursor{cell / screen_columns + 1, cell % screen_columns + 1, true,
                                        c.insert ? CursorShape::tall : CursorShape::normal}));
        EXPECT_FALSE(r.screen.picture.cursor.visible);  // hidden again after the key
    }
}

TEST_F(LineTest, SeventyEightBytesMoveTheCursorToTheNextRowAtOnce) {
    // The prompt and 78 bytes fill the 80 columns exactly. Enter comes a tick later, which leaves
    // a time at which the full row can be seen waiting.
    core.sim.type(system_ticks(1), std::string(78, 'x'));
    core.sim.type(system_ticks(2), "\r");
    std::string answer;
    read_answer(rt, answer);
    EXPECT_EQ(answer, std::string(78, 'x'));
    // The last moment before Enter arrives: the cursor has already wrapped although row 2 holds no
    // text.
    const ScreenPicture& waiting = core.sim.screen_at(system_ticks(2) - 1);
    EXPECT_EQ(row_text(waiting, 1), "? " + std::string(78, 'x'));
    EXPECT_EQ(waiting.cursor, (Cursor{2, 1, true, CursorShape::normal}));
    EXPECT_EQ(row_text(core.picture(), 2), "");
    // Enter leaves from the edit row, which is row 2 here even though it is empty, so the next
    // output starts on row 3.
    EXPECT_EQ(core.picture().cursor, (Cursor{3, 1, false, CursorShape::normal}));
}

TEST_F(LineTest, EnterAcceptsTheWholeLineAndTheLineEndLeavesFromTheEditRow) {
    struct EnterCase {
        const char* name;
        int start_row;  // where "? " is written
        std::vector<Keystroke> keys;
        std::string answer;
        int rows_shown;  // rows of the answer line after any scrolling, ending on row 24 or above
        Cursor after;
    };
    // With the prompt this takes 102 cells: 78 bytes on the first row and 22 on the second.
    const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
    // The hundred bytes, Home, then Rights to the edit position and Enter.
    auto hundred_then = [&](std::size_t rights) {
        std::vector<Keystroke> keys = typing(hundred);
        keys.push_back(key(Key::home));
        keys.insert(keys.end(), rights, key(Key::right));
        keys.push_back(ch(13));
        return keys;
    };
    // With 10 Rights the edit position is cell 12, on the first row, so Enter goes to row 6 and
    // the next output will start on the answer's second row. With 90 it is cell 92, on the second
    // row, and Enter goes to row 7. Started on row 24, the line scrolls up by one to rows 23 and
    // 24; its edit row is then 23 and the cursor ends on 24.
    const EnterCase cases[] = {
        {"inside a one-row answer",
         5,
         {ch('a'), ch('b'), ch('c'), ch('d'), key(Key::left), key(Key::left), ch(13)},
         "abcd",
         1,
         {6, 1}},
        {"on the first row of a two-row answer", 5, hundred_then(10), hundred, 2, {6, 1}},
        {"on the second row of a two-row answer", 5, hundred_then(90), hundred, 2, {7, 1}},
        {"after the screen scrolled", 24, hundred_then(10), hundred, 2, {24, 1}},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Core one;
        Runtime& r = *one.rt;
        one.start();
        clear_screen(r);
        set_cursor(r, c.start_row, 1);
        queue_keys(r, c.keys);
        std::string answer;
        read_answer(r, answer);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(r.screen.picture.cursor, c.after);
        // Finds the first row of the answer after any scrolling. A start on row 24 with two rows
        // shown gives min(24, 24 - 2 + 1) = 23; a start on row 5 stays 5.
        const int first = std::min(c.start_row, viewport_last_row - c.rows_shown + 1);
        std::string grid;
        for (int row = first; row < first + c.rows_shown; ++row)
            grid += row_bytes(one.picture(), row);
        std::string expected = "? " + c.answer;
        // Padded to whole rows, so the cells after the answer have to be blank.
        expected.resize(static_cast<std::size_t>(c.rows_shown) * screen_columns, ' ');
        EXPECT_EQ(grid, expected);
    }
}

TEST_F(LineTest, ARefusedLineIsFollowedByRedoFromStartAndAskedAgain) {
    // Both lines are queued at once, so a single read_answer refuses the first and goes on to the
    // second. The bare comma makes two items of the first line; inside quotes it belongs to the
    // text. The quotes and the spaces after them do not reach the answer.
    queue_keys(rt, typing("a,b\r\"a,b\"  \r"));
    std::string answer;
    read_answer(rt, answer);
    EXPECT_EQ(answer, "a,b");
    // Row 2 is blank because the refusal leaves an empty row between the line and its message.
    const std::vector<std::string> expected = {"? a,b", "", "Redo from start", "? \"a,b\""};
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(row_text(core.picture(), r), expected[r - 1]) << r;
    EXPECT_EQ(core.picture().cursor, (Cursor{5, 1}));
}

TEST_F(LineTest, AnErrorWhileTakingTheItemShowsItsMessageBeforeTheRefusal) {
    // Stands in for an answer line that was already entered: the cursor is at the start of row 2
    // when the refusal begins.
    print_line(rt, "? a");
    refuse_line(rt, out_of_memory);
    // The error takes row 3, where "Redo from start" stands in a plain refusal, and pushes that
    // message down to row 4.
    const std::vector<std::string> expected = {"? a", "", "Out of memory", "Redo from start", ""};
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(row_text(core.picture(), r), expected[r - 1]) << r;
    EXPECT_EQ(core.picture().cursor, (Cursor{5, 1}));
}

TEST_F(LineTest, CtrlTShowsAndBlanksTheKeyLineAndTheCursorStays) {
    // No prompt is printed here, so the line starts in column 1 and the cursor is in column 2
    // after the 'a'.
    AnswerLine line = begin_line(rt);
    queue_keys(rt, {ch('a'), ch(20)});
    while (key_waiting(rt.keyboard)) edit_turn(rt, line);
    // The key line is on row 25, below the rows that scroll, so it does not disturb the answer.
    EXPECT_EQ(row_text(core.picture(), 25),
              "1       2       3       4       5       6       7       8       9       10");
    EXPECT_EQ(core.picture().cursor.column, 2);
    queue_keys(rt, {ch(20)});
    // One turn is enough for the one key waiting; another would find the queue empty and wait.
    edit_turn(rt, line);
    EXPECT_EQ(row_text(core.picture(), 25), "");
    // Ctrl+T was pressed twice and left no byte in the answer, unlike the control characters that
    // are typed.
    EXPECT_EQ(line.text, "a");
}

}  // namespace
}  // namespace kax::test
