// Plain lines: what a terminal that only moves its cursor with CR, LF and BS is sent, read
// back by a teletype that does no more than that.
#include "backends/terminal/plain_lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_fixture.hpp"
#include "teletype.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

struct Edit {
    const char* text;
    std::size_t position;
};

// One answer line's states after "? ", each checked on the teletype; the bytes sent for each.
std::vector<std::string> echo_states(const std::vector<Edit>& edits, bool client_echoes = false) {
    PlainLines plain;
    plain.client_echoes = client_echoes;
    Teletype tty;
    tty.feed(plain_printed(plain, "? "));
    std::vector<std::string> sent;
    for (const Edit& e : edits) {
        const std::string out = plain_answer(plain, e.text, e.position);
        tty.feed(out);
        if (!client_echoes) {
            std::string expected = "? " + std::string(e.text);
            expected.erase(expected.find_last_not_of(' ') + 1);
            EXPECT_EQ(tty.line(), expected) << "after " << e.text;
            EXPECT_EQ(tty.column, 2 + e.position) << "after " << e.text;
        }
        sent.push_back(out);
    }
    return sent;
}

TEST(PlainLines, EchoesEachEditWithTheFewestMovesATeletypeHas) {
    struct Case {
        const char* name;
        std::vector<Edit> edits;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"typed at the end: the characters alone",
         {{"", 0}, {"K", 1}, {"KILL", 4}},
         {"", "K", "ILL"}},
        {"Backspace at the end: BS SP BS", {{"KILL", 4}, {"KIL", 3}}, {"KILL", "\b \b"}},
        {"a step left is BS, one right writes the character passed",
         {{"ab", 2}, {"ab", 1}, {"ab", 2}},
         {"ab", "\b", "b"}},
        {"Home and a word left write the line again up to the cursor after a CR",
         {{"ab cd", 5}, {"ab cd", 3}, {"ab cd", 0}},
         {"ab cd", "\r? ab ", "\r? "}},
        {"typing over the text in overwrite mode writes only what it passes",
         {{"abcd", 4}, {"abcd", 1}, {"aXcd", 2}},
         {"abcd", "\r? a", "X"}},
        {"inserting in the middle writes the line again and steps back",
         {{"acd", 3}, {"acd", 1}, {"abcd", 2}},
         {"acd", "\r? a", "\r? abcd\r? ab"}},
        {"Esc blanks the line and goes back to its start",
         {{"KILL", 4}, {"", 0}},
         {"KILL", "\r?     \r? "}},
        {"Backspace in the middle: written again, the gone character blanked",
         {{"abc", 3}, {"abc", 2}, {"ac", 1}},
         {"abc", "\b", "\r? ac \r? a"}},
        {"an edit that leaves the cursor one short of the end steps back once",
         {{"abc", 3}, {"abc", 2}, {"abX", 2}},
         {"abc", "\b", "\r? abX\b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(echo_states(c.edits), c.sent);
    }
}

TEST(PlainLines, PrintsGlyphsInTheLocalesFormAndNoControlButTheLineEnds) {
    PlainLines utf8;
    EXPECT_EQ(plain_printed(utf8, "\x8F\x8E\x99 \xB2\r\n"), "ÅÄÖ ▓\r\n");
    PlainLines ascii;
    ascii.terminal.ascii_only = true;
    EXPECT_EQ(plain_printed(ascii, "\x8F\x8E\x99 \xB2\r\n"), "AAO #\r\n");
    // Every byte there is: the codes that move the grid's cursor or ring are dropped, a tab
    // is spaces to the next stop, and no other control character goes out.
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
    PlainLines plain;
    const std::string out = plain_printed(plain, every_byte);
    for (const char32_t c : utf8_decode(out)) {
        EXPECT_TRUE(c >= U' ' || c == U'\r' || c == U'\n') << static_cast<uint32_t>(c);
        EXPECT_FALSE(c >= 0x7F && c < 0xA0) << static_cast<uint32_t>(c);
    }
    PlainLines tabbed;
    EXPECT_EQ(plain_printed(tabbed, "ab\tc"), "ab      c");
}

TEST(PlainLines, AClientThatEchoesIsNotEchoedAgainAndItsLineEndCountsOnce) {
    // Typed and sent whole with its own line end: nothing echoed, the game's line end is
    // the client's.
    EXPECT_EQ(echo_states({{"", 0}, {"KILL", 4}}, true), (std::vector<std::string>{"", ""}));
    PlainLines plain;
    plain.client_echoes = true;
    plain_printed(plain, "? ");
    plain_answer(plain, "KILL", 4);
    plain_client_line_end(plain);
    EXPECT_EQ(plain_printed(plain, "\r\n"), "");
    EXPECT_EQ(plain_printed(plain, "\r\nDU KILL\r\n"), "\r\nDU KILL\r\n");
    // An answer an Enter queued long before accepts: the game's line end is written.
    plain_printed(plain, "? ");
    plain_answer(plain, "", 0);
    EXPECT_EQ(plain_printed(plain, "\r\n"), "\r\n");
}

TEST(PlainLines, TheShellsPromptStartsOnALineOfItsOwn) {
    PlainLines mid_line;
    plain_printed(mid_line, "Hit any key");
    EXPECT_EQ(plain_hand_back(mid_line), "\r\n");
    PlainLines in_answer;
    plain_printed(in_answer, "? ");
    plain_answer(in_answer, "abc", 1);
    EXPECT_EQ(plain_hand_back(in_answer), "bc\r\n");
    PlainLines at_start;
    plain_printed(at_start, "GAME OVER\r\n");
    EXPECT_EQ(plain_hand_back(at_start), "");
}

// The core's lines of a whole game with edited answers, on a teletype: the paper holds the
// rows a redirected standard output gets for the same keys.
TEST(PlainLines, AWholeGameOnATeletypeReadsAsItsTranscript) {
    const auto play = [](SimPlatform& sim) {
        end_title_waits(sim, "    ");
        sim.type(at(500), "KILX\x08L");
        sim.tap(at(500), Key::home, Keystroke{0, Key::home});
        sim.type(at(500), "\x1b");  // Esc: the line again from nothing
        sim.type(at(500), "KILL\r");
        sim.type(at(600), "1\r");
        sim.tap_char(at(700), 'x');
        sim.type(at(800), "BE,ER\r");  // a comma: Redo from start
        sim.type(at(801), "BEER\r");
        sim.tap_char(at(900), ' ');
    };
    SimPlatform console;
    SimPlatform redirected;
    ASSERT_NO_FATAL_FAILURE(run_console_and_redirected(play, console, redirected));
    PlainLines plain;
    Teletype tty;
    for (const SimPlatform::LinesShown& shown : console.lines_shown) {
        tty.feed(shown.answer_position ? plain_answer(plain, shown.bytes, *shown.answer_position)
                                       : plain_printed(plain, shown.bytes));
    }
    tty.feed(plain_hand_back(plain));
    ASSERT_TRUE(redirected.output.ends_with("\r\n"));
    const std::string transcript = paper_of_rows(transcript_rows(redirected.output));
    EXPECT_TRUE(tty.paper() == transcript) << "the teletype's paper:\n"
                                           << tty.paper() << "\nthe transcript:\n"
                                           << transcript;
    EXPECT_NE(transcript.find("? KILL\n"), std::string::npos) << "Esc emptied the line";
    EXPECT_NE(transcript.find("Redo from start"), std::string::npos);
}

}  // namespace
}  // namespace kax::test
