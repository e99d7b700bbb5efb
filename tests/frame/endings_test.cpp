/*
 * Runs the program's endings and its start-up failures on a simulated platform and compares what
 * they leave behind: exit status, screen rows, redirected output, cursor, hooks and break
 * checking. Most tests prepare a Core, start it and call one ending inside core.ends, which gives
 * back the status; the others put a whole run through run_on_sim. Keys, the window's closing and
 * refused resources are scripted on the simulation before the call. The simulated clock then tells
 * how long an ending waited and which scripted event let it go on.
 */
#include <functional>
#include <regex>

#include "core/endings.hpp"
#include "sim_fixture.hpp"

namespace kax::test {
namespace {

// Selects the call made inside core.ends: end_program, stop_on_break, or stop_on_error with
// device_timeout.
enum class Ending { program_end, break_key, run_time_error };
// At most one stream is redirected in a case; console leaves both on the console.
enum class Streams { console, output_redirected, input_redirected };

// Only the rows listed are compared, so a trailing "" is what checks that the row below the text
// stayed empty. The last row but one also decides whether the test expects a closing pause.
struct EndingCase {
    const char* name;
    Ending ending;
    Streams streams;
    std::vector<std::string> rows;  // rows 1.. of the display afterwards
    std::string output;             // what standard output received
    int status;
};

// The offset 0000 holds only while story.step is 0, which the tests using this line set first. It
// must stay defined above ending_cases, whose initialisation copies it.
const std::string error_line = "Device timeout in module BORK32   at address 0B32:0000";

// Each ending, from a screen holding "abc" with the cursor behind it.
const EndingCase ending_cases[] = {
    {"end, console", Ending::program_end, Streams::console, {"abc"}, "", exit_status_success},
    {"end, output redirected",
     Ending::program_end,
     Streams::output_redirected,
     {"abc"},
     "",
     exit_status_success},
    {"end, input redirected",
     Ending::program_end,
     Streams::input_redirected,
     {"abc"},
     "",
     exit_status_success},
    {"break, console",
     Ending::break_key,
     Streams::console,
     {"abc*Break*", "Hit any key to return to system", ""},
     "",
     exit_status_success},
    {"break, output redirected",
     Ending::break_key,
     Streams::output_redirected,
     {"abc", ""},
     "*Break*",
     exit_status_success},
    {"break, input redirected",
     Ending::break_key,
     Streams::input_redirected,
     {"abc*Break*", ""},
     "",
     exit_status_success},
    {"error, console",
     Ending::run_time_error,
     Streams::console,
     {"abc", error_line, "", "Hit any key to return to system", ""},
     "",
     exit_status_failure},
    {"error, output redirected",
     Ending::run_time_error,
     Streams::output_redirected,
     {"abc", ""},
     "\r\n" + error_line + "\r\n",
     exit_status_failure},
    {"error, input redirected",
     Ending::run_time_error,
     Streams::input_redirected,
     {"abc", error_line, ""},
     "",
     exit_status_failure},
};

TEST(Endings, WhatEachEndingShowsWritesAndReturns) {
    for (const EndingCase& c : ending_cases) {
        Core core;
        core.sim.output_console = c.streams != Streams::output_redirected;
        core.sim.input_console = c.streams != Streams::input_redirected;
        core.start();
        Runtime& rt = *core.rt;
        clear_screen(rt);
        for (const char b : std::string("abc")) put_char(rt, static_cast<uint8_t>(b));
        // The report's offset is taken from this step, so 0 gives the 0000 that error_line ends
        // in.
        rt.story.step = 0;
        core.sim.tap_char(system_ticks(50), 'q');  // the key that dismisses a closing pause
        const int status = core.ends([&] {
            // No case has a break: control must not come back from an ending, or the next one
            // would run as well.
            switch (c.ending) {
                case Ending::program_end:
                    end_program(rt);
                case Ending::break_key:
                    stop_on_break(rt);
                case Ending::run_time_error:
                    stop_on_error(rt, device_timeout);
            }
        });
        EXPECT_EQ(status, c.status) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(row_text(core.picture(), static_cast<int>(i) + 1), c.rows[i])
                << c.name << " row " << i + 1;
        }
        EXPECT_EQ(core.sim.output, c.output) << c.name;
        // Derived from the expected rows: "error, console" has five and the fourth starts with
        // "Hit", so a pause is expected; "break, input redirected" has two and none is. The size
        // test comes first because size() - 2 would wrap around for a single row.
        const bool paused = c.rows.size() > 2 && c.rows[c.rows.size() - 2].starts_with("Hit");
        // Only the key at 50 ticks can end a pause, so the clock gets that far exactly when there
        // was one.
        EXPECT_EQ(core.sim.now >= system_ticks(50), paused) << c.name << ": closing pause";
        // Handed back: the cursor shown where it stood, hooks gone, break checking back.
        EXPECT_TRUE(core.picture().cursor.visible) << c.name;
        EXPECT_FALSE(core.sim.hooks_installed) << c.name;
        EXPECT_TRUE(core.sim.break_check_on) << c.name;
    }
}

TEST(Endings, TheDismissingKeyIsNotShownAndAnEarlierKeyDoesNotDismiss) {
    Core core;
    core.start();
    clear_screen(*core.rt);
    core.sim.tap_char(0, 'e');  // typed before the prompt shows: emptied away
    core.sim.tap_char(system_ticks(40), 'z');
    EXPECT_EQ(core.ends([&] { stop_on_break(*core.rt); }), exit_status_success);
    // A clock still at 0 would mean that the early 'e' had dismissed the prompt.
    EXPECT_EQ(core.sim.now, system_ticks(40));
    EXPECT_EQ(row_text(core.picture(), 1), "*Break*");
    EXPECT_EQ(row_text(core.picture(), 2), "Hit any key to return to system");
    // An echoed 'z' would show here, and the cursor would no longer be in column 1.
    EXPECT_EQ(row_text(core.picture(), 3), "");
    EXPECT_EQ(core.picture().cursor.row, 3);
    EXPECT_EQ(core.picture().cursor.column, 1);
}

// The window's close button ends the program at the wait it comes in, through the common
// ending and without a closing pause; an ending already under way keeps its status.
TEST(Endings, AClosedWindowEndsAtOnce) {
    struct Case {
        const char* name;
        // Brings the program to a wait, in which the scripted close then reaches it.
        std::function<void(Runtime&)> operation;
        std::vector<std::string> rows;
        int status;
    };
    const Case cases[] = {
        {"a key wait", [](Runtime& rt) { wait_for_key(rt, 0); }, {"abc", ""}, exit_status_success},
        {"the break report's closing pause",
         [](Runtime& rt) { stop_on_break(rt); },
         {"abc*Break*", "Hit any key to return to system"},
         exit_status_success},
        {"a run-time error's closing pause",
         [](Runtime& rt) { stop_on_error(rt, device_timeout); },
         {"abc", error_line, "", "Hit any key to return to system"},
         exit_status_failure},
    };
    for (const Case& c : cases) {
        Core core;
        core.start();
        Runtime& rt = *core.rt;
        clear_screen(rt);
        for (const char b : std::string("abc")) put_char(rt, static_cast<uint8_t>(b));
        rt.story.step = 0;
        core.sim.close_window(system_ticks(20));
        core.sim.tap_char(system_ticks(50), 'q');  // would dismiss a pause: never reached
        EXPECT_EQ(core.ends([&] { c.operation(rt); }), c.status) << c.name;
        // Exactly 20: the wait ended with the close itself, neither earlier nor at the key
        // scripted for 50.
        EXPECT_EQ(core.sim.now, system_ticks(20)) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(row_text(core.picture(), static_cast<int>(i) + 1), c.rows[i])
                << c.name << " row " << i + 1;
        }
        // The row after the last one listed must be empty too; for the run-time error, with four
        // rows, that is row 5.
        EXPECT_EQ(row_text(core.picture(), static_cast<int>(c.rows.size()) + 1), "") << c.name;
        EXPECT_TRUE(core.picture().cursor.visible) << c.name;
        EXPECT_FALSE(core.sim.hooks_installed) << c.name;
        EXPECT_TRUE(core.sim.break_check_on) << c.name;
    }
}

// Closed while the title waits and the jingle still sounds: the tune stops with the program.
TEST(Endings, AClosedWindowCutsTheJingleOff) {
    SimPlatform sim;
    const uint64_t closed = music_ticks(400);  // in the D tone
    sim.close_window(closed);
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    EXPECT_EQ(sim.now, closed);
    EXPECT_FALSE(sim.music_running);
    // An assertion that stops the test, since back() on an empty list is undefined.
    ASSERT_FALSE(sim.tones.empty());
    // The last tone event is a silence at music tick 400, the very tick of the close.
    EXPECT_EQ(sim.tones.back(), (ToneEvent{400, 0.0}));
    EXPECT_EQ(sim.output, "");
    EXPECT_EQ(row_text(sim.screen(), 25), "") << sim.dump();
}

TEST(Reports, AddressGivesTheFailingStepInUpperCaseHex) {
    std::vector<std::string> lines;
    // In hex 42 is 2A and 171 is AB: both hold letters, so a report in lower case would fail the
    // pattern.
    for (const uint16_t step : {uint16_t{42}, uint16_t{171}}) {
        Core core;
        // Redirected, the report lands in sim.output and no closing pause waits for a key.
        core.sim.output_console = false;
        core.start();
        core.rt->story.step = step;
        // 0x1099 has no message of its own, so the report opens with the fallback text.
        EXPECT_EQ(core.ends([&] { stop_on_error(*core.rt, 0x1099); }), exit_status_failure);
        lines.push_back(core.sim.output);
    }
    const std::regex report(
        "\r\nUnprintable error in module BORK32   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, report)) << line;
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_NE(lines[1].find(":00AB"), std::string::npos) << lines[1];
}

TEST(MessageTable, EveryEntryAndTheFallback) {
    EXPECT_EQ(message_text(illegal_function_call), "Illegal function call");
    EXPECT_EQ(message_text(input_past_end), "Input past end of file");
    EXPECT_EQ(message_text(memory_arena_error), "DOS memory-arena error");
    EXPECT_EQ(message_text(far_heap_corrupt), "Far heap corrupt");
    // Codes without an entry, zero included, get the fallback.
    EXPECT_EQ(message_text(0x1002), "Unprintable error");
    EXPECT_EQ(message_text(0x0000), "Unprintable error");
}

// A start-up step of the kind other modules add: one memory request.
StartupStep memory_step() {
    // Hands on the platform's answer unchanged, so the scripted memory answer decides whether
    // start-up goes on.
    return [](Runtime& rt) { return rt.platform.process.request_memory(64); };
}

TEST(StartUp, ARefusedMemoryRequestStopsBeforeTheFirstScreen) {
    struct Case {
        MemoryAnswer answer;
        std::string output;
    };
    // Each answer has its own message, but only too_little is reported with module and address.
    const Case cases[] = {
        {MemoryAnswer::arena_damaged, "\r\nDOS memory-arena error\r\n"},
        {MemoryAnswer::refused, "\r\nFar heap corrupt\r\n"},
        {MemoryAnswer::too_little, "\r\nOut of memory in module BORK32   at address 0B32:0000\r\n"},
    };
    for (const Case& c : cases) {
        Core core;
        core.sim.output_console = false;
        core.sim.memory_answers = {c.answer};
        core.rt->frame.startup_list.push_back(memory_step());
        // Start-up itself ends the program here, so the call to start stands inside core.ends.
        EXPECT_EQ(core.ends([&] { core.start(); }), exit_status_failure);
        EXPECT_EQ(core.sim.output, c.output);
        EXPECT_TRUE(core.sim.presents.empty());
        EXPECT_TRUE(core.sim.break_check_on);
        EXPECT_FALSE(core.sim.hooks_installed);
    }
}

TEST(StartUp, NoTextStorageIsOutOfMemory) {
    // A first run only counts the memory requests of a start that succeeds, so that the second can
    // refuse exactly the last one.
    Core counting;
    counting.start();
    const std::size_t requests = counting.sim.memory_requests;  // the text storage's is the last
    SimPlatform sim;
    sim.output_console = false;
    // With three requests this grants two and the third is refused. The count must be at least 1,
    // as the subtraction is unsigned.
    sim.memory_answers = std::deque<MemoryAnswer>(requests - 1, MemoryAnswer::granted);
    sim.memory_answers.push_back(MemoryAnswer::refused);
    EXPECT_EQ(run_on_sim(sim), exit_status_failure);
    // The same refusal given to a start-up step reads "Far heap corrupt"; for the text storage it
    // is out of memory.
    EXPECT_EQ(sim.output, "\r\nOut of memory in module BORK32   at address 0B32:0000\r\n");
}

TEST(StartUp, AStartUpFailureOnTheConsoleShowsItsTextAndNoPause) {
    Core core;
    core.sim.memory_answers = {MemoryAnswer::refused};
    // From row 5 the report's leading line break puts the text on row 6, and the one after it
    // leaves the cursor on row 7.
    core.sim.start = StartCursor{5, 1, CursorShape::normal, true};
    core.rt->frame.startup_list.push_back(memory_step());
    // No key is scripted: a closing pause would block forever.
    EXPECT_EQ(core.ends([&] { core.start(); }), exit_status_failure);
    EXPECT_EQ(row_text(core.picture(), 6), "Far heap corrupt");
    EXPECT_EQ(core.picture().cursor.row, 7);
}

TEST(Endings, AThreadThatCannotBeStartedIsOutOfMemory) {
    // The offset is left open, as it depends on the step the program has reached when the thread
    // fails to start.
    const std::regex report("Out of memory in module BORK32   at address 0B32:[0-9A-F]{4}");
    {
        SCOPED_TRACE("the keyboard hook at start: no key could end a pause");
        SimPlatform sim;
        sim.hooks_fail = true;
        EXPECT_EQ(run_on_sim(sim), exit_status_failure);
        EXPECT_EQ(row_text(sim.screen(), 1), "");
        EXPECT_TRUE(std::regex_match(row_text(sim.screen(), 2), report)) << sim.dump();
        EXPECT_EQ(row_text(sim.screen(), 3), "");
        EXPECT_EQ(sim.screen().cursor.row, 3);
        EXPECT_TRUE(sim.screen().cursor.visible);
        EXPECT_TRUE(sim.break_check_on);
    }
    {
        SCOPED_TRACE("the music clock for the title's jingle, output redirected");
        SimPlatform sim;
        sim.music_clock_fails = true;
        sim.output_console = false;
        EXPECT_EQ(run_on_sim(sim), exit_status_failure);
        // Searched for anywhere in the output, so neither text written earlier nor the address
        // that follows matters.
        const std::string tail = "\r\n" + std::string(message_text(out_of_memory));
        EXPECT_NE(sim.output.find(tail), std::string::npos) << sim.output;
        EXPECT_FALSE(sim.hooks_installed);
        EXPECT_TRUE(sim.break_check_on);
    }
    {
        SCOPED_TRACE("the music clock, on the console: the closing pause");
        SimPlatform sim;
        sim.music_clock_fails = true;
        sim.tap_char(system_ticks(40), 'q');
        EXPECT_EQ(run_on_sim(sim), exit_status_failure);
        EXPECT_EQ(sim.now, system_ticks(40));
        // The rows are counted back from the cursor, since the report's place on the screen is not
        // fixed. In the layout of "error, console" the cursor ends on row 5, the prompt is on row
        // 4, a blank row on 3 and the report on row 2, which is row - 3.
        const int row = sim.screen().cursor.row;
        EXPECT_EQ(row_text(sim.screen(), row - 1), "Hit any key to return to system");
        EXPECT_TRUE(std::regex_match(row_text(sim.screen(), row - 3), report)) << sim.dump();
        EXPECT_FALSE(sim.music_running);
    }
}

// Checks the state that the endings have to undo: hooks installed and break checking saved, then
// switched off. Start-up alone presents no screen.
TEST(StartUp, ASuccessfulStartPrintsNothingAndSavesTheBreakCheck) {
    Core core;
    core.start();
    EXPECT_TRUE(core.sim.break_check_saved);
    EXPECT_FALSE(core.sim.break_check_on);
    EXPECT_TRUE(core.sim.hooks_installed);
    EXPECT_TRUE(core.sim.output.empty());
    EXPECT_TRUE(core.sim.presents.empty());
}

}  // namespace
}  // namespace kax::test
