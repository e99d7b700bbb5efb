// A burst that runs past the 255-byte limit of the answer line: what is stored is what was
// typed up to the limit, whether the bytes come from the keyboard or from standard input.
#include <optional>

#include "console/answer_input.hpp"
#include "sim_fixture.hpp"

namespace kax::test {
namespace {

// 300 bytes that tell their places apart: a splice shows in the stored line.
std::string numbered_burst() {
    std::string out;
    for (int i = 0; i < 300; ++i) out += static_cast<char>('A' + i % 26 + (i / 26 % 2) * 32);
    return out;
}

TEST(AnswerLimit, APastedBurstIsStoredUpToTheLimit) {
    const std::string burst = numbered_burst();
    Core core;
    core.start();
    for (const char b : burst + "\r") core.rt->keyboard.queue.push(typed(static_cast<uint8_t>(b)));
    clear_screen(*core.rt);
    std::string answer;
    read_answer(*core.rt, answer);
    EXPECT_EQ(answer, burst.substr(0, answer_limit));
    // One bell for each group that did not fit whole: bytes 240-255, then 256-299 in three.
    EXPECT_EQ(core.sim.bells.size(), 4u);
    EXPECT_EQ(row_bytes(core.picture(), 4).substr(0, 17), burst.substr(238, 17));
}

TEST(AnswerLimit, ALongLineOfStandardInputIsStoredUpToTheLimit) {
    const std::string burst = numbered_burst();
    for (const bool output_console : {true, false}) {
        SCOPED_TRACE(output_console ? "output to the screen" : "output redirected");
        Core core;
        core.sim.input_console = false;
        core.sim.output_console = output_console;
        core.sim.input = burst + "\r";
        core.start();
        clear_screen(*core.rt);
        std::string answer;
        read_answer(*core.rt, answer);
        EXPECT_EQ(answer, burst.substr(0, answer_limit));
        EXPECT_EQ(core.sim.bells.size(), 4u);
    }
}

// What the line editor ends with.
struct Edited {
    std::string text;
    std::size_t bells = 0;
    std::string screen;
    int row = 0;  // the cursor's
    int column = 0;
    bool operator==(const Edited&) const = default;
};

// The bytes as keystrokes of the type-ahead queue, kept topped up so that keys always wait
// (a long paste), or as a redirected standard input; the screen shows the editing either way.
Edited edit(const std::string& bytes, bool from_stream) {
    Core core;
    if (from_stream) {
        core.sim.input_console = false;
        core.sim.input = bytes;
    }
    core.start();
    clear_screen(*core.rt);
    Edited out;
    if (from_stream) {
        out.text = edit_line(*core.rt);
    } else {
        AnswerLine line = begin_line(*core.rt);
        std::size_t next = 0;
        do {
            while (next < bytes.size() &&
                   core.rt->keyboard.queue.push(typed(static_cast<uint8_t>(bytes[next])))) {
                ++next;
            }
        } while (!edit_turn(*core.rt, line));
        out.text = line.text;
    }
    out.bells = core.sim.bells.size();
    out.screen = picture_text(core.picture());
    out.row = core.picture().cursor.row;
    out.column = core.picture().cursor.column;
    return out;
}

// Typed bytes, cycling through the letters from `first`.
std::string letters(std::size_t count, char first = 'a') {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('a' + (first - 'a' + i) % 26);
    return out;
}

const std::string full = numbered_burst().substr(0, answer_limit);
const std::string long_run = letters(100'000, 'q');

// In a full line a typed byte only rings the bell of its group: a long run of them in
// standard input is read past, and the bytes after it act as they would after the same run
// of keys.
TEST(AnswerLimit, AnEditAfterALongRunPastTheLimitActsAsAfterTheSameKeys) {
    const std::string words = [] {
        std::string w;
        while (w.size() < answer_limit) w += "abcd ";
        return w.substr(0, answer_limit);
    }();
    const std::string backspace = "\b", esc = "\x1b", home = "\x0b", ins = "\x12",
                      word_left = "\x02", cut = "\x05", bell = "\a", tab = "\t", enter = "\r";
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"Backspace: the last byte goes, one more fits", full + long_run + backspace + "xy" + enter,
         full.substr(0, answer_limit - 1) + "x"},
        {"Esc empties the line", full + long_run + esc + "abc" + enter, "abc"},
        {"insert mode: Backspace at 0 takes the first byte, one byte goes in",
         full + home + ins + long_run + backspace + letters(20) + enter, "a" + full.substr(1)},
        {"Tab at the limit rings, all or none", full + long_run + tab + enter, full},
        {"word left and cut make room", words + long_run + word_left + cut + "END" + enter,
         words.substr(0, 250) + "END"},
        {"runs on either side of group boundaries, between bells",
         full + letters(15) + bell + letters(16) + bell + letters(17) + bell + letters(33) + enter,
         full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Edited keys = edit(c.bytes, false);
        const Edited stream = edit(c.bytes, true);
        EXPECT_EQ(stream, keys);
        EXPECT_EQ(stream.text, c.text);
        EXPECT_GT(stream.bells, 0u);
    }
}

// Standard input that ends in a run past the limit: the line stays as it was applied, the
// group it ended in is lost, and the report follows the line.
TEST(AnswerLimit, StandardInputEndingInALongRunPastTheLimit) {
    Core core;
    core.sim.input_console = false;
    core.sim.input = full + long_run;
    core.start();
    clear_screen(*core.rt);
    std::string answer;
    EXPECT_EQ(core.ends([&] { read_answer(*core.rt, answer); }), exit_status_failure);
    // The group that filled the line rang once (the run's first byte did not fit), then each
    // further group of 16 as it was applied; the group the input ended in never was.
    EXPECT_EQ(core.sim.bells.size(), 1 + (long_run.size() - 2) / pending_group_limit);
    EXPECT_EQ(row_bytes(core.picture(), 1), "? " + full.substr(0, 78));
    EXPECT_EQ(row_bytes(core.picture(), 4).substr(0, 17), full.substr(238, 17));
    EXPECT_EQ(row_text(core.picture(), 5).substr(0, 22), "Input past end of file");
}

// Of standard input's own bytes NUL (typed as 254) and 253 are typed bytes too, and an LF
// is an Enter: after a run past the limit they act as anywhere else.
TEST(AnswerLimit, EveryTypedByteOfStandardInputIsReadPastAlike) {
    // NUL, Ctrl+A, D, O, P, Q, S, V-Z, and 32-255.
    std::string every_typed("\0\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a", 12);
    for (int b = 32; b < 256; ++b) every_typed += static_cast<char>(b);
    std::string mixed;
    while (mixed.size() < 10'000) mixed += every_typed;
    const std::string plain(mixed.size(), 'z');
    for (const bool output_console : {true, false}) {
        SCOPED_TRACE(output_console ? "output to the screen" : "output redirected");
        std::optional<std::size_t> bells;
        for (const std::string& run : {mixed, plain}) {
            Core core;
            core.sim.input_console = false;
            core.sim.output_console = output_console;
            core.sim.input = full + run + "\bq\n";
            core.start();
            clear_screen(*core.rt);
            std::string answer;
            read_answer(*core.rt, answer);
            EXPECT_EQ(answer, full.substr(0, answer_limit - 1) + "q");
            if (bells) {
                EXPECT_EQ(core.sim.bells.size(), *bells);
            }
            bells = core.sim.bells.size();
            if (!output_console) {
                EXPECT_EQ(core.sim.output, "? " + answer + "\r\n");
            }
        }
    }
}

}  // namespace
}  // namespace kax::test
