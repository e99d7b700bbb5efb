/*
 * Checks what the screen, standard output and the printer receive when standard input, standard
 * output or both are not the console. The small tests start a Core, print a text or read one
 * answer line, and compare the bytes of the stream with the rows of the screen. The longer ones
 * run the whole game on a SimPlatform, where scripted presses end the waits and the answers come
 * from input bytes or from keys; most compare the result with story_output, which builds the
 * expected lines from the three answers. The stream settings are made before the start, as the run
 * depends on them.
 */
#include "console/answer_input.hpp"
#include "sim_fixture.hpp"
#include "story/rows.hpp"

namespace kax::test {
namespace {

using namespace rows;

const std::string crlf = "\r\n";

TEST(RedirectedOutput, TheFitRuleCountsTheStreamColumn) {
    struct Print {
        std::string text;
        bool line;  // print_line rather than print_text
    };
    struct Case {
        const char* name;
        std::vector<Print> prints;
        std::string output;
    };
    const std::string hundred(100, 'a');
    const std::string ninety(90, 'b');
    const std::string eighty(80, 'c');
    // A text gets a line end in front when the column is past 1 and column plus length exceeds 81.
    // Behind "DU " the column is 4, and 4 + 100 is too much; the hundred bytes then start at
    // column 1 and go out unbroken although they are longer than a row. After ninety bytes the
    // column is 91, so even length 0 is too much. Eighty bytes at column 1 make exactly 81 and
    // fit.
    const Case cases[] = {
        {"a long line behind DU starts on a line of its own",
         {{"DU ", false}, {hundred, true}},
         "DU " + crlf + hundred + crlf},
        {"past column 81 even an empty text needs a line end",
         {{ninety, false}, {"", false}},
         ninety + crlf},
        {"a printed LF is CR LF and the next text starts at column 1",
         {{"x\n", false}, {eighty, false}},
         "x" + crlf + eighty},
        {"a printed CR is CR LF too, NUL is dropped",
         {{std::string("a\rb\0c", 5), true}},
         "a" + crlf + "bc" + crlf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core core;
        core.sim.output_console = false;
        core.start();
        for (const Print& p : c.prints) {
            // print_line ends its text with CR LF, while print_text leaves the column behind the
            // text, where the next fit check starts from.
            if (p.line) {
                print_line(*core.rt, p.text);
            } else {
                print_text(*core.rt, p.text);
            }
        }
        EXPECT_EQ(core.sim.output, c.output);
        EXPECT_EQ(row_text(core.picture(), 1), "");  // the grid is untouched
    }
}

// A Tab takes the stream column to the next of 9, 17, 25, ... above it: a text of the rest
// of the row fits behind it, one byte more starts on a line of its own.
TEST(RedirectedOutput, ATabMovesTheStreamColumnToTheNextStop) {
    // The stop has to lie above the current column: eight bytes leave the column at 9, itself a
    // stop, so the tab goes on to 17. In the last row the first tab goes from 2 to 9 and the
    // second from 9 to 17.
    const std::pair<std::string, int> tabs[] = {
        {"\t", 9}, {"ab\t", 9}, {"1234567\t", 9}, {"12345678\t", 17}, {"x\t\t", 17},
    };
    for (const auto& [before, column] : tabs) {
        for (const bool over : {false, true}) {
            // From column 9 there are 81 - 9 = 72 places left in the row, columns 9 to 80; the
            // 73rd byte is the one too many.
            const std::string text(static_cast<std::size_t>(81 - column + (over ? 1 : 0)), 'f');
            Core core;
            core.sim.output_console = false;
            core.start();
            print_text(*core.rt, before);
            print_text(*core.rt, text);
            // The tab goes out as the single byte it is, not as spaces; only the column count
            // moves to the stop.
            EXPECT_EQ(core.sim.output, before + (over ? crlf : "") + text)
                << before.size() << " bytes before, " << text.size() << " behind";
        }
    }
}

// One answer line under each set-up of the standard streams: a refused line, then one
// edited with a Left (character 29) into "aX".
TEST(RedirectedStreams, WhatTheScreenAndStandardOutputGetOfAnAnswerLine) {
    // The comma makes the first line more than one item, so it is refused and asked for again. In
    // the second, Left goes back onto the 'b' and X overwrites it.
    const std::string typed_bytes = "a,b\rab\x1dX\r";
    // The stream gets each line once, as it stood at Enter: neither the 'b' that was overwritten
    // nor the Left shows in it.
    const std::string streamed = "? a,b" + crlf + crlf + "Redo from start" + crlf + "? aX" + crlf;
    struct Case {
        const char* name;
        bool input_console, output_console;
        std::string output;
        std::vector<std::string> rows;  // rows 1-4
        Cursor cursor;
    };
    const std::vector<std::string> on_screen = {"? a,b", "", "Redo from start", "? aX"};
    // The source of the bytes makes no difference to a console screen. With only the output
    // redirected, the screen shows the editing alone, without prompts or messages, so the two
    // lines stand on rows 1 and 2. With both redirected it stays blank and the cursor does not
    // move.
    const Case cases[] = {
        {"both the console", true, true, "", on_screen, {5, 1}},
        {"input redirected", false, true, "", on_screen, {5, 1}},
        {"output redirected", true, false, streamed, {"a,b", "aX", "", ""}, {3, 1}},
        {"both redirected", false, false, streamed, {"", "", "", ""}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core core;
        core.sim.input_console = c.input_console;
        core.sim.output_console = c.output_console;
        core.sim.input = typed_bytes;
        core.start();
        clear_screen(*core.rt);
        // With a console input the bytes have to wait in the type-ahead queue as keystrokes;
        // otherwise they are read from sim.input.
        if (c.input_console) {
            for (const char b : typed_bytes) core.rt->keyboard.queue.push(typed(b));
        }
        std::string answer;
        read_answer(*core.rt, answer);
        EXPECT_EQ(answer, "aX");
        EXPECT_EQ(core.sim.output, c.output);
        for (int r = 1; r <= 4; ++r) EXPECT_EQ(row_text(core.picture(), r), c.rows[r - 1]) << r;
        EXPECT_EQ(core.picture().cursor, c.cursor);
    }
}

TEST(RedirectedInput, BytesMapToKeystrokesAndNulIsTyped) {
    Core core;
    core.sim.input_console = false;
    // The length is given because the literal contains a NUL, at which a plain conversion to a
    // string would stop. NUL comes back as byte 254, while 1 and 253 stay as they are.
    core.sim.input = std::string("\x01\xFD\0\t!\r", 6);
    core.start();
    clear_screen(*core.rt);
    std::string answer;
    read_answer(*core.rt, answer);
    EXPECT_EQ(answer, "\x01\xFD\xFE     !");  // the tab at edit position 3 gives five spaces
}

// The story's rows as standard output receives them, answers included.
std::string story_output(const std::string& a1, const std::string& a2, const std::string& a3) {
    const std::vector<std::string> band_open = {shade_dark, shade_medium, shade_light};
    const std::vector<std::string> band_close = {shade_light, shade_medium, shade_dark};
    std::vector<std::string> lines = band_open;
    // Appends to the list that already begins with the first band, so the calls below have to stay
    // in the order the rows are printed.
    auto add = [&lines](const std::vector<std::string>& more) {
        lines.insert(lines.end(), more.begin(), more.end());
    };
    add({frame_top, credit_maker, frame_blank, credit_author, frame_blank, frame_blank, logo_1,
         logo_2, logo_3, logo_4, logo_5, logo_6, tagline, frame_bottom});
    add(band_close);
    add({spacer});
    add(band_open);
    add({briefing});
    add(band_close);
    add({spacer});
    add(band_open);
    add({weapon_question, empty, weapon_1, weapon_2, weapon_3, weapon_4});
    add(band_close);
    add(band_open);
    add({empty, problem_intro, problem_question, empty, problem_1, problem_2, problem_3});
    add(band_open);
    // An answer stands on the line of its prompt, and the first one comes back behind "DU " in the
    // next block. An empty answer leaves "? " and "DU " with their trailing space.
    add({empty, q1_lead_1, empty, q1_lead_2, empty, q1_question, "? " + a1});
    add(band_open);
    add({empty, q2_lead_1, empty, q2_lead_2, "DU " + a1, empty, q2_tease, q2_lead_3, q2_lead_4,
         empty, q2_question, empty, q2_hint, "? " + a2, empty, empty});
    add(band_open);
    add({empty, q3_lead, empty, q3_question, "? " + a3});
    add(band_open);
    add(band_open);
    add({empty, end_text, game_over});
    std::string out;
    for (const std::string& line : lines) out += line + crlf;
    return out;
}

// Shift ends every wait: no keystroke is queued for the answers.
void shift_through_waits(SimPlatform& sim, std::initializer_list<uint64_t> ticks) {
    for (const uint64_t t : ticks) sim.tap(at(t), Key::left_shift);
}

TEST(RedirectedStreams, CrLfAndCrLfEachEndALineOfStandardInput) {
    const std::string expected = story_output("KILL", "1", "BEER");
    // The three forms must give the same three answers. In the last, an LF taken as an Enter of
    // its own would put an empty answer behind "KILL".
    for (const std::string input :
         {"KILL\r1\rBEER\r", "KILL\n1\nBEER\n", "KILL\r\n1\r\nBEER\r\n"}) {
        SCOPED_TRACE(input);
        SimPlatform sim;
        sim.input_console = false;
        sim.output_console = false;
        sim.input = input;
        // The gaps at 500, 600 and 800 are where other tests type the answers. Here they come from
        // the stream and need no key.
        shift_through_waits(sim, {100, 200, 300, 400, 700, 900});
        EXPECT_EQ(run_on_sim(sim), exit_status_success);
        EXPECT_EQ(sim.output, expected);
    }
}

// Standard output may keep bytes back: all of them are out before every wait (so the
// terminal and the stream show in the order printed) and at the end, after a report too.
TEST(RedirectedStreams, OutputIsWrittenOutBeforeEveryWaitAndAtTheEnd) {
    // The second input ends before its Enter, so that run closes with the end-of-file report and
    // the last check covers the report's bytes too.
    for (const std::string input : {"KILL\r1\rBEER\r", "KILL"}) {
        SCOPED_TRACE(input);
        SimPlatform sim;
        sim.input_console = false;
        sim.output_console = false;
        sim.input = input;
        shift_through_waits(sim, {100, 200, 300, 400, 700, 900});
        run_on_sim(sim);
        EXPECT_GE(sim.output_kept_at_blocks.size(), 5u);  // the jingle and four pages at least
        // One entry is recorded at each wait, so a single byte held back at any of them fails the
        // test.
        for (const std::size_t kept : sim.output_kept_at_blocks) EXPECT_EQ(kept, 0u);
        // Without this a run that printed nothing would pass the next check as 0 equal to 0.
        EXPECT_FALSE(sim.output.empty());
        EXPECT_EQ(sim.output_flushed, sim.output.size());
    }
}

// The first CR ends an empty line. The LF behind it is dropped and the second CR ends another
// empty line. The next LF is dropped as well, and the LF behind X, which follows no CR, ends the
// third.
TEST(RedirectedStreams, AnEmptyLineBetweenCrLfsIsAnEmptyAnswer) {
    SimPlatform sim;
    sim.input_console = false;
    sim.output_console = false;
    sim.input = "\r\n\r\nX\n";  // the LF of a CR LF is the first byte of the next line
    shift_through_waits(sim, {100, 200, 300, 400, 700, 900});
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    EXPECT_EQ(sim.output, story_output("", "", "X"));
}

TEST(RedirectedStreams, InputEndingBeforeEnterIsReportedWithoutAPause) {
    // The last four digits are the step in hexadecimal: 0049 is 4 * 16 + 9 = 73.
    const std::string report =
        "Input past end of file in module BORK32   at address 0B32:0049";  // step 73
    {
        SCOPED_TRACE("both redirected");
        SimPlatform sim;
        sim.input_console = false;
        sim.output_console = false;
        sim.input = "KILL";
        shift_through_waits(sim, {100, 200, 300, 400});
        EXPECT_EQ(run_on_sim(sim), exit_status_failure);
        const std::string lead = story_output("", "", "");
        // With empty answers the first "? " directly followed by a line end is the first prompt.
        // The text is cut in front of it and the prompt put back without its line end, which gives
        // all that was printed up to the question.
        const std::string asked = lead.substr(0, lead.find("? " + crlf)) + "? ";
        // The four bytes of "KILL" do not appear, since no Enter followed them. The line end
        // behind the prompt puts the report on a line of its own.
        EXPECT_EQ(sim.output, asked + crlf + report + crlf);
    }
    {
        SCOPED_TRACE("output to the screen: what was applied stays, the pending bytes are lost");
        SimPlatform sim;
        sim.input_console = false;
        // Nineteen bytes: the first sixteen, a to p, make a full group and are applied, while q, r
        // and s are still pending when the input ends.
        sim.input = "abcdefghijklmnopqrs";
        shift_through_waits(sim, {100, 200, 300, 400});
        EXPECT_EQ(run_on_sim(sim), exit_status_failure);
        EXPECT_EQ(row_text(sim.screen(), 10), "? abcdefghijklmnop");
        EXPECT_EQ(row_text(sim.screen(), 11), report);
        EXPECT_EQ(row_text(sim.screen(), 12), "");
        EXPECT_EQ(sim.output, "");
    }
}

TEST(RedirectedInput, WithNoKeyboardAtAllAnAnswerLineMeetsTheEndOfInput) {
    Core core;
    // No further key can come, so once the queue is empty the wait for one counts as the end of
    // input instead of lasting forever.
    core.sim.keyboard_attached = false;
    core.start();
    clear_screen(*core.rt);
    core.rt->keyboard.queue.push(typed('a'));  // what is queued is still taken
    std::string answer;
    // The failure leaves read_answer by ending the program, so the call is wrapped to get the exit
    // status back.
    EXPECT_EQ(core.ends([&] { read_answer(*core.rt, answer); }), exit_status_failure);
    EXPECT_EQ(row_text(core.picture(), 1), "? a");
    // The address ends in 0000 here because no step of the game has run.
    EXPECT_EQ(row_text(core.picture(), 2),
              "Input past end of file in module BORK32   at address 0B32:0000");
}

// Ctrl+PrtSc ends the first wait; the echo goes on at the first answer line's service
// point, so the printer sees the first answer but not its prompt.
TEST(PrinterEcho, ThePrinterGetsTheRowsThePromptsAndEachAcceptedAnswerOnce) {
    SimPlatform sim;
    sim.ctrl_tap(at(100), Key::prtsc);
    shift_through_waits(sim, {200, 300, 400});
    sim.type(at(500), "KLLX\b");
    const Keystroke left{0, Key::left};
    sim.tap(at(500), Key::left, left);
    sim.tap(at(500), Key::left, left);
    sim.tap(at(500), Key::ins, Keystroke{0, Key::ins});
    sim.type(at(500), "I\r");
    sim.type(at(600), "1\r");
    sim.tap(at(700), Key::left_shift);
    sim.type(at(800), "BEER\r");
    sim.tap(at(900), Key::left_shift);
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    const std::string all = story_output("KILL", "1", "BEER");
    // The + 2 skips the first prompt. From there on the printer gets the same bytes a redirected
    // output would, later prompts included.
    EXPECT_EQ(sim.printed, all.substr(all.find("? KILL") + 2));
    EXPECT_EQ(sim.output, "");
}

// Each status has its own message, but the course is the same: the echo is on by the first answer,
// and the failure shows when that answer goes to the printer.
TEST(PrinterEcho, APrinterThatFailsEndsWithItsReport) {
    const std::pair<DeviceStatus, std::string> cases[] = {
        {DeviceStatus::not_ready, "Device timeout"},
        {DeviceStatus::out_of_paper, "Out of paper"},
        {DeviceStatus::write_fault, "Device fault"},
        {DeviceStatus::refused, "Device I/O error"},
    };
    for (const auto& [status, message] : cases) {
        SCOPED_TRACE(message);
        SimPlatform sim;
        sim.printer_status = status;
        sim.ctrl_tap(at(100), Key::prtsc);
        shift_through_waits(sim, {200, 300, 400});
        sim.type(at(500), "KILL\r");
        // Here the keyboard is the console, so the report is followed by a wait for a key, which
        // this press ends.
        sim.tap_char(at(600), 'q');  // dismisses "Hit any key ..."
        EXPECT_EQ(run_on_sim(sim), exit_status_failure);
        const ScreenPicture& last = sim.screen();
        // The accepted answer stays on the screen above the report, though nothing of it reached
        // the printer.
        EXPECT_EQ(row_text(last, 10), "? KILL");
        EXPECT_EQ(row_text(last, 11), message + " in module BORK32   at address 0B32:0049");
        EXPECT_EQ(row_text(last, 13), "Hit any key to return to system");
        EXPECT_EQ(sim.printed, "");
    }
}

}  // namespace
}  // namespace kax::test
