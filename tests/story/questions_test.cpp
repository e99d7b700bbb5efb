#include "sim_fixture.hpp"
#include "story/rows.hpp"

namespace kax::test {
namespace {

using namespace rows;

// Key times: the four waits of pages 1-3 end at ticks 100-400, answer 1 is typed at
// 500, the one-second wait of page 5 runs out at 518, answer 2 at 600, the wait of
// page 5 ends at 700, answer 3 at 800 and the last wait at 900.
constexpr uint64_t at(uint64_t ticks) {
    return system_ticks(ticks);
}

void end_title_waits(SimPlatform& sim, std::string_view four_keys) {
    for (std::size_t i = 0; i < four_keys.size(); ++i) {
        sim.tap_char(at(100 * (i + 1)), static_cast<uint8_t>(four_keys[i]));
    }
}

void answer_the_rest(SimPlatform& sim) {
    sim.type(at(600), "1\r");
    sim.tap_char(at(700), ' ');
    sim.type(at(800), "BEER\r");
    sim.tap_char(at(900), ' ');
}

const Keystroke left_key{0, Key::left};

TEST(Questions, TheWaitKeysAndTheTypedWordMakeTheFirstAnswer) {
    SimPlatform sim;
    end_title_waits(sim, "    ");
    sim.type(at(500), "KILL\r");
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_ok);

    const ScreenPicture& asking = sim.screen_at(at(500) - 1);
    EXPECT_EQ(row_text(asking, 9), q1_question);
    EXPECT_EQ(row_bytes(asking, 10).substr(0, 7), "?      ");
    EXPECT_EQ(asking.cursor, (Cursor{10, 7, true, CursorShape::normal}));

    const ScreenPicture& second = sim.screen_at(at(600) - 1);
    EXPECT_EQ(row_text(second, 8), "DU KILL");
    EXPECT_EQ(row_text(second, 10), q2_tease);
    EXPECT_EQ(row_text(second, 16), q2_hint);
    EXPECT_EQ(second.cursor, (Cursor{17, 3, true, CursorShape::normal}));

    const ScreenPicture& third = sim.screen_at(at(800) - 1);
    EXPECT_EQ(row_text(third, 7), q3_question);
    EXPECT_EQ(third.cursor, (Cursor{8, 4, true, CursorShape::normal}));  // "? " and the space

    const ScreenPicture& last = sim.screen();
    const std::string* final_rows[] = {&shade_dark, &shade_medium, &shade_light,
                                       &empty,      &end_text,     &game_over};
    for (int r = 1; r <= screen_rows; ++r) {
        std::string row = r <= 6 ? *final_rows[r - 1] : "";
        row.resize(screen_columns, ' ');
        EXPECT_EQ(row_bytes(last, r), row) << "row " << r;
    }
    EXPECT_EQ(row_bytes(last, 6).substr(35, 9), "GAME OVER");
    EXPECT_EQ(last.cursor, (Cursor{7, 1, true, CursorShape::normal}));
}

TEST(Questions, AnEnterThatEndsAWaitAcceptsTheNextAnswerAtOnce) {
    SimPlatform sim;
    end_title_waits(sim, "ab\rc");
    sim.type(at(600), "\r");  // answer 2 is "c", queued behind the Enter
    sim.tap_char(at(700), ' ');
    sim.type(at(800), "\r");
    sim.tap_char(at(900), ' ');
    EXPECT_EQ(run_on_sim(sim), exit_ok);
    const ScreenPicture& second = sim.screen_at(at(600) - 1);
    EXPECT_EQ(row_text(second, 8), "DU ab");
    EXPECT_EQ(row_text(second, 17), "? c");
}

TEST(Questions, AnEnterAloneGivesAnEmptyFirstAnswer) {
    SimPlatform sim;
    end_title_waits(sim, "\r   ");  // the spaces behind the Enter go to answer 2
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_ok);
    const ScreenPicture& second = sim.screen_at(at(600) - 1);
    EXPECT_EQ(row_bytes(second, 8).substr(0, 4), "DU  ");
    EXPECT_EQ(row_text(second, 8), "DU");
    EXPECT_EQ(second.cursor, (Cursor{17, 6, true, CursorShape::normal}));
}

TEST(Questions, ALongFirstAnswerMovesThePageDown) {
    SimPlatform sim;
    const std::string long_answer = std::string(60, 'K') + std::string(40, 'L');
    end_title_waits(sim, "    ");
    sim.type(at(500), long_answer);
    sim.type(at(501), "\r");
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_ok);

    const ScreenPicture& asking = sim.screen_at(at(501) - 1);
    EXPECT_EQ(row_text(asking, 10), "?     " + long_answer.substr(0, 74));
    EXPECT_EQ(row_text(asking, 11), long_answer.substr(74));

    const ScreenPicture& second = sim.screen_at(at(600) - 1);
    EXPECT_EQ(row_text(second, 8), "DU");
    EXPECT_EQ(row_text(second, 9), long_answer.substr(0, 80));
    EXPECT_EQ(row_text(second, 10), long_answer.substr(80));
    EXPECT_EQ(row_text(second, 11), "");
    EXPECT_EQ(row_text(second, 12), q2_tease);
    EXPECT_EQ(row_text(second, 18), q2_hint);
    EXPECT_EQ(second.cursor.row, 19);
}

TEST(Questions, TheKeyThatEndsTheOneSecondWaitGoesIntoTheSecondAnswer) {
    SimPlatform sim;
    end_title_waits(sim, "    ");
    sim.type(at(500), "KILL\r");
    sim.tap_char(at(505), 'z');  // within the 18 ticks of the wait
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_ok);
    const ScreenPicture& during = sim.screen_at(at(505));
    EXPECT_EQ(row_text(during, 11), q2_lead_3);  // the page went on at once
    EXPECT_EQ(row_text(sim.screen_at(at(600) - 1), 17), "? z");
    EXPECT_EQ(row_text(sim.screen_at(at(700) - 1), 17), "? z1");
}

TEST(Questions, CtrlBreakDuringAWaitActsAtTheNextAnswerLineAfterItsQueuedKeys) {
    SimPlatform sim;
    end_title_waits(sim, "   ");
    sim.ctrl_tap(at(400), Key::scroll_lock);  // the Ctrl press ends the fourth wait
    sim.tap_char(at(500), 'q');               // dismisses "Hit any key ..."
    EXPECT_EQ(run_on_sim(sim), exit_ok);
    const ScreenPicture& reported = sim.screen_at(at(500) - 1);
    EXPECT_EQ(row_text(reported, 10), "?    *Break*");
    EXPECT_EQ(row_text(reported, 11), "Hit any key to return to system");
    EXPECT_FALSE(reported.cursor.visible);
    const ScreenPicture& last = sim.screen();
    EXPECT_EQ(row_text(last, 11), "Hit any key to return to system");
    EXPECT_EQ(row_text(last, 12), "");  // the key is not shown
    EXPECT_EQ(last.cursor, (Cursor{12, 1, true, CursorShape::normal}));
}

TEST(Questions, CtrlCWritesBreakBehindTheTypedText) {
    SimPlatform sim;
    end_title_waits(sim, "    ");
    sim.type(at(500), "KILL");
    sim.tap(at(500), Key::left, left_key);
    sim.tap(at(500), Key::left, left_key);
    sim.ctrl_tap(at(500), Key::letter, typed(3));
    sim.tap_char(at(600), 'q');
    EXPECT_EQ(run_on_sim(sim), exit_ok);
    const ScreenPicture& last = sim.screen();
    EXPECT_EQ(row_text(last, 10), "?     KILL*Break*");
    EXPECT_EQ(row_text(last, 11), "Hit any key to return to system");
    EXPECT_EQ(row_text(last, 12), "");
}

}  // namespace
}  // namespace kax::test
