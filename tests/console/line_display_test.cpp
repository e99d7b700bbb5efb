// A display of lines is shown the console as a redirected standard output gets it, and the
// answer line as it is edited.
#include <utility>

#include "sim_fixture.hpp"

namespace kax::test {
namespace {

const Keystroke left_key{0, Key::left};
const Keystroke home_key{0, Key::home};
const Keystroke end_key{0, Key::end};

void play_whole_game(SimPlatform& sim) {
    end_title_waits(sim, "    ");
    sim.type(at(500), "KILL\r");
    sim.type(at(600), "1\r");
    sim.tap_char(at(700), 'x');
    sim.type(at(800), "BEER\r");
    sim.tap_char(at(900), ' ');
}

// The bytes printed, each answer line as it last stood put where printing went on.
std::string printed_with_answers(const SimPlatform& sim) {
    std::string out;
    std::string answer;
    for (const SimPlatform::LinesShown& shown : sim.lines_shown) {
        if (shown.answer_position) {
            answer = shown.bytes;
        } else {
            out += std::exchange(answer, {}) + shown.bytes;
        }
    }
    return out + answer;
}

// The answer line's states as "text|position", in order.
std::vector<std::string> answer_states(const SimPlatform& sim) {
    std::vector<std::string> states;
    for (const SimPlatform::LinesShown& shown : sim.lines_shown) {
        if (shown.answer_position) {
            states.push_back(shown.bytes + "|" + std::to_string(*shown.answer_position));
        }
    }
    return states;
}

TEST(LineDisplay, IsShownTheLinesARedirectedOutputHoldsForTheSameKeys) {
    SimPlatform console;
    SimPlatform redirected;
    ASSERT_NO_FATAL_FAILURE(run_console_and_redirected(play_whole_game, console, redirected));
    const std::string lines = printed_with_answers(console);
    EXPECT_EQ(lines, redirected.output);
    EXPECT_NE(lines.find("?     KILL\r\n"), std::string::npos) << "the page keys queued";
    EXPECT_NE(lines.find("DU KILL\r\n"), std::string::npos);
    // Redirected, the screen shows only the editing, so a display of lines gets that and
    // the line ends made on the screen behind each answer.
    EXPECT_EQ(printed_with_answers(redirected), "    KILL\r\n1\r\nxBEER\r\n");
}

TEST(LineDisplay, FollowsTheAnswerLineThroughEveryEditButNotTheKeyLine) {
    SimPlatform sim;
    for (uint64_t page = 1; page <= 4; ++page) sim.tap(at(100 * page), Key::left_shift);
    sim.type(at(500), "ab");
    sim.tap(at(501), Key::left, left_key);
    sim.type(at(502), "\x08");
    sim.tap(at(503), Key::home, home_key);
    sim.type(at(504), "\x14");  // Ctrl+T: the key line on row 25
    sim.tap(at(505), Key::end, end_key);
    sim.type(at(506), "c\r");
    sim.ctrl_tap(at(600), Key::scroll_lock);  // Break, at the second answer line
    sim.tap_char(at(700), 'q');               // dismisses "Hit any key ..."
    ASSERT_EQ(run_on_sim(sim), exit_status_success);
    // Begun, typed a and b, Left, Backspace, Home, End, typed c, Enter; the second line.
    EXPECT_EQ(answer_states(sim), (std::vector<std::string>{"|0", "a|1", "ab|2", "ab|1", "b|0",
                                                            "b|0", "b|1", "bc|2", "bc|2", "|0"}));
    const std::string lines = printed_with_answers(sim);
    EXPECT_EQ(lines.find("F1"), std::string::npos) << "the key line is not a line";
    EXPECT_TRUE(lines.ends_with("\r\n? *Break*\r\nHit any key to return to system\r\n"))
        << testing::PrintToString(lines.substr(lines.size() - 60));
}

}  // namespace
}  // namespace kax::test
