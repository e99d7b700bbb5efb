#include "sim_fixture.hpp"
#include "story/story_pictures.hpp"

namespace kax::test {
namespace {

using namespace pages;

const Keystroke left_key{0, Key::left};

TEST(Questions, TheWaitKeysAndTheTypedWordMakeTheFirstAnswer) {
    SimPlatform sim;
    end_title_waits(sim, "    ");
    sim.type(at(500), "KILL\r");
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_status_success);

    // The four spaces behind "? " do not show, but the cursor stands behind them.
    const ScreenPicture& asking = sim.screen_at(at(500) - 1);
    EXPECT_EQ(picture_text(asking), screen({question_1, {"?"}}));
    EXPECT_EQ(asking.cursor, (Cursor{10, 7, true, CursorShape::normal}));

    const ScreenPicture& second = sim.screen_at(at(600) - 1);
    EXPECT_EQ(picture_text(second), screen({question_2_lead, {"DU KILL"}, question_2_rest, {"?"}}));
    EXPECT_EQ(second.cursor, (Cursor{17, 3, true, CursorShape::normal}));

    const ScreenPicture& third = sim.screen_at(at(800) - 1);
    EXPECT_EQ(picture_text(third), screen({question_3, {"?"}}));
    EXPECT_EQ(third.cursor, (Cursor{8, 4, true, CursorShape::normal}));  // "? " and the space

    const ScreenPicture& last = sim.screen();
    EXPECT_EQ(picture_text(last), screen({ending}));
    EXPECT_EQ(last.cursor, (Cursor{7, 1, true, CursorShape::normal}));
}

TEST(Questions, AnEnterThatEndsAWaitAcceptsTheNextAnswerAtOnce) {
    SimPlatform sim;
    end_title_waits(sim, "ab\rc");
    sim.type(at(600), "\r");  // answer 2 is "c", queued behind the Enter
    sim.tap_char(at(700), ' ');
    sim.type(at(800), "\r");
    sim.tap_char(at(900), ' ');
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    EXPECT_EQ(picture_text(sim.screen_at(at(600) - 1)),
              screen({question_2_lead, {"DU ab"}, question_2_rest, {"? c"}}));
}

TEST(Questions, AnEnterAloneGivesAnEmptyFirstAnswer) {
    SimPlatform sim;
    end_title_waits(sim, "\r   ");  // the spaces behind the Enter go to answer 2
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    const ScreenPicture& second = sim.screen_at(at(600) - 1);
    EXPECT_EQ(picture_text(second), screen({question_2_lead, {"DU"}, question_2_rest, {"?"}}));
    EXPECT_EQ(second.cursor, (Cursor{17, 6, true, CursorShape::normal}));
}

TEST(Questions, ALongFirstAnswerMovesThePageDown) {
    SimPlatform sim;
    const std::string long_answer = std::string(60, 'K') + std::string(40, 'L');
    end_title_waits(sim, "    ");
    sim.type(at(500), long_answer);
    sim.type(at(501), "\r");
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_status_success);

    EXPECT_EQ(picture_text(sim.screen_at(at(501) - 1)),
              screen({question_1, {"?     " + long_answer.substr(0, 74), long_answer.substr(74)}}));

    // "DU " leaves too little of its row for the answer, which starts on the next one.
    const ScreenPicture& second = sim.screen_at(at(600) - 1);
    EXPECT_EQ(picture_text(second),
              screen({question_2_lead,
                      {"DU", long_answer.substr(0, 80), long_answer.substr(80)},
                      question_2_rest,
                      {"?"}}));
    EXPECT_EQ(second.cursor.row, 19);
}

TEST(Questions, TheKeyThatEndsTheOneSecondWaitGoesIntoTheSecondAnswer) {
    SimPlatform sim;
    end_title_waits(sim, "    ");
    sim.type(at(500), "KILL\r");
    sim.tap_char(at(505), 'z');  // within the 18 ticks of the wait
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    // The page went on at once, and its answer line took the z.
    const std::string with_z = screen({question_2_lead, {"DU KILL"}, question_2_rest, {"? z"}});
    EXPECT_EQ(picture_text(sim.screen_at(at(505))), with_z);
    EXPECT_EQ(picture_text(sim.screen_at(at(600) - 1)), with_z);
    EXPECT_EQ(picture_text(sim.screen_at(at(700) - 1)),
              screen({question_2_lead, {"DU KILL"}, question_2_rest, {"? z1"}}));
}

TEST(Questions, CtrlBreakDuringAWaitActsAtTheNextAnswerLineAfterItsQueuedKeys) {
    SimPlatform sim;
    end_title_waits(sim, "   ");
    sim.ctrl_tap(at(400), Key::scroll_lock);  // the Ctrl press ends the fourth wait
    sim.tap_char(at(500), 'q');               // dismisses "Hit any key ..."
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    const std::string report =
        screen({question_1, {"?    *Break*", "Hit any key to return to system"}});
    const ScreenPicture& reported = sim.screen_at(at(500) - 1);
    EXPECT_EQ(picture_text(reported), report);
    EXPECT_FALSE(reported.cursor.visible);
    const ScreenPicture& last = sim.screen();
    EXPECT_EQ(picture_text(last), report);  // the key is not shown
    EXPECT_EQ(last.cursor, (Cursor{12, 1, true, CursorShape::normal}));
}

// A pause asked for at a page wait holds the first answer line once its queued keys are
// taken; the next key ends it and types nothing. The page keys' own releases, which come
// after the pause has begun, are no such key.
TEST(Questions, APauseAskedAtAPageWaitHoldsTheAnswerLineUntilTheNextKey) {
    SimPlatform sim;
    sim.tap_char(at(100), ' ');
    PcKeyAction pause_key;
    pause_key.key = PcKey::pause;
    sim.key_action(at(200), pause_key);
    sim.tap_char(at(300), ' ');
    sim.tap_char(at(400), ' ');
    sim.type(at(500), "qz\r");
    answer_the_rest(sim);
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    EXPECT_EQ(picture_text(sim.screen_at(at(500) - 1)), screen({question_1, {"?"}}));
    EXPECT_EQ(picture_text(sim.screen_at(at(600) - 1)),
              screen({question_2_lead, {"DU z"}, question_2_rest, {"?"}}));
}

TEST(Questions, CtrlCWritesBreakBehindTheTypedText) {
    SimPlatform sim;
    end_title_waits(sim, "    ");
    sim.type(at(500), "KILL");
    sim.tap(at(500), Key::left, left_key);
    sim.tap(at(500), Key::left, left_key);
    sim.ctrl_tap(at(500), Key::letter, typed(3));
    sim.tap_char(at(600), 'q');
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    EXPECT_EQ(picture_text(sim.screen()),
              screen({question_1, {"?     KILL*Break*", "Hit any key to return to system"}}));
}

}  // namespace
}  // namespace kax::test
