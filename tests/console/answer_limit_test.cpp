// A burst that runs past the 255-byte limit of the answer line: what is stored is what was
// typed up to the limit, whether the bytes come from the keyboard or from standard input.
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

}  // namespace
}  // namespace kax::test
