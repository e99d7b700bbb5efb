/*
 * Runs the tune player on a simulated clock and checks at which tick tones change, when the call
 * returns and when the music stops. TuneCore starts a core and notes the clock's origin; a test
 * then schedules any keys, calls play and reads what sim recorded. Keys have to be scheduled
 * before play, because a foreground call blocks in simulated time until its wait is over. The
 * refused-buffer test uses a bare Core so that it can watch start() itself, and the last test
 * plays the whole story through run_on_sim.
 */
#include <string>
#include <vector>

#include "core/endings.hpp"
#include "sim_fixture.hpp"
#include "sound/tune_player.hpp"
#include "story/rows.hpp"

namespace kax::test {
namespace {

// The jingle with the start-up settings, in music ticks from the start of the clock.
const std::vector<ToneEvent> jingle = {{1, 1047}, {263, 0}, {300, 1175}, {562, 0}};
// A note takes 299 ticks: D starts at 1 + 299 = 300 and falls silent at 263 + 299 = 562, and the
// music stops a full note after D began, at 300 + 299 = 599.
constexpr uint64_t jingle_end_tick = 599;
// One tick before C's silence at 263: a foreground play returns while C still sounds and D is yet
// to come.
constexpr uint64_t foreground_return_tick = 262;

// The core started, with reports going to standard output so endings do not pause.
struct TuneCore : Core {
    uint64_t origin = 0;  // the time of the music clock's start
    explicit TuneCore(bool output_console = false) {
        sim.output_console = output_console;
        start();
        // Read after start(), so that at_tick counts from where the test's own calls begin,
        // however much simulated time start-up took.
        origin = sim.now;
    }
    uint64_t at_tick(uint64_t tick) const { return origin + music_ticks(tick); }
    void play(std::string_view notes) { play_tune(*rt, notes); }
    // Needed even after a foreground play, which returns before its last note has sounded.
    void play_out() {
        block_until(*rt, [this] { return !tune_playing(*rt); });
    }
};

TEST(Tune, TheJingleInAnySpellingSoundsAtItsTicksAndReturnsInTheLastTickOfC) {
    for (const char* spelling : {"cd", "CD", "c d", "c\td", " C\t \tD "}) {
        TuneCore core;
        core.play(spelling);
        EXPECT_EQ(core.sim.music_tick_now(), foreground_return_tick) << spelling;
        EXPECT_TRUE(tune_playing(*core.rt)) << spelling;
        core.play_out();
        EXPECT_EQ(core.sim.tones, jingle) << spelling;
        EXPECT_EQ(core.sim.music_stopped_at, jingle_end_tick) << spelling;
        EXPECT_FALSE(core.sim.music_running) << spelling;
        EXPECT_EQ(core.rt->sound.ticks_left.load(), 0u) << spelling;
    }
}

TEST(Tune, BackgroundModeReturnsAtOnceAndPlaysTheSame) {
    TuneCore core;
    core.play("mbcd");
    // Equal times mean that the call let no simulated time pass.
    EXPECT_EQ(core.sim.now, core.origin);
    core.play_out();
    EXPECT_EQ(core.sim.tones, jingle);
    EXPECT_EQ(core.sim.music_stopped_at, jingle_end_tick);
}

TEST(Tune, AForegroundStringThatQueuesNothingReturnsAtOnce) {
    // At most mode, octave and tempo settings: without a note there is nothing to wait for, and
    // the music clock is not started.
    for (const char* notes : {"", "mf", "o3 t200"}) {
        TuneCore core;
        core.play(notes);
        EXPECT_EQ(core.sim.now, core.origin) << notes;
        EXPECT_FALSE(core.sim.music_running) << notes;
        EXPECT_TRUE(core.sim.tones.empty()) << notes;
    }
}

TEST(Tune, TheBellWaitsForTheTuneToStop) {
    TuneCore core;
    core.play("cd");
    // Called at tick 262, the bell is recorded at 599, so ring_bell waits out the remaining 337
    // ticks; the full jingle below shows that it cuts nothing short.
    ring_bell(*core.rt);
    EXPECT_EQ(core.sim.bells, std::vector<uint64_t>{core.at_tick(jingle_end_tick)});
    EXPECT_EQ(core.sim.tones, jingle);
}

TEST(Tune, EveryEndingCutsTheTuneOffAtOnce) {
    const std::pair<const char*, std::function<void(Runtime&)>> endings[] = {
        {"end_program", [](Runtime& rt) { end_program(rt); }},
        {"stop_on_break", [](Runtime& rt) { stop_on_break(rt); }},
        {"stop_on_error", [](Runtime& rt) { stop_on_error(rt, device_timeout); }},
    };
    for (const auto& [name, ending] : endings) {
        TuneCore core;
        // Returns at tick 262 with C sounding and D still queued, so each ending meets both a live
        // tone and waiting notes.
        core.play("cd");
        // Named in the capture: clang 14 cannot capture a structured binding.
        EXPECT_NE(core.ends([&, &ending = ending] { ending(*core.rt); }), -1) << name;
        // The silence comes at 262, not at 263 where the tune itself would put it, so it is the
        // ending that caused it.
        const std::vector<ToneEvent> cut = {{1, 1047}, {foreground_return_tick, 0}};
        EXPECT_EQ(core.sim.tones, cut) << name;
        EXPECT_EQ(core.sim.music_stopped_at, foreground_return_tick) << name;
        EXPECT_FALSE(tune_playing(*core.rt)) << name;
        EXPECT_EQ(core.rt->sound.notes_waiting.load(), 0u) << name;
        EXPECT_FALSE(core.rt->sound.buffer_held) << name;
    }
}

TEST(Tune, ABreakInTheForegroundWaitEndsThroughTheBreakReport) {
    TuneCore core;
    // Tick 100 falls inside the foreground wait, which would otherwise run to 262.
    core.sim.ctrl_tap(core.at_tick(100), Key::scroll_lock);
    EXPECT_EQ(core.ends([&] { core.play("cd"); }), exit_status_success);
    EXPECT_EQ(core.sim.output, "*Break*");
    const std::vector<ToneEvent> cut = {{1, 1047}, {100, 0}};
    EXPECT_EQ(core.sim.tones, cut);
    EXPECT_EQ(core.sim.music_stopped_at, 100u);
}

TEST(Tune, APauseInTheForegroundWaitHoldsTheStoryNotTheTune) {
    TuneCore core;
    core.sim.ctrl_tap(core.at_tick(50), Key::num_lock);
    core.sim.tap_char(core.at_tick(1000), 'x');  // ends the pause
    core.play("cd");
    // Without the pause the call would return at 262. The tune ran out at 599 while the story was
    // still held.
    EXPECT_EQ(core.sim.now, core.at_tick(1000));
    EXPECT_EQ(core.sim.tones, jingle);
    EXPECT_EQ(core.sim.music_stopped_at, jingle_end_tick);
}

TEST(Tune, AStringLongerThanTheRingWaitsForRoomAndQueuesEachToneOnce) {
    constexpr int notes = 25;  // 50 entries for a ring of 38
    TuneCore core;
    core.play(std::string(notes, 'c'));
    // For 25 notes play returns at 23 * 299 + 262 = 7139, and the music stops at 25 * 299 + 1 =
    // 7476.
    constexpr uint64_t whole_note = 299;
    // The wait ends with one note still to come, as for "cd": in the last tick of the one before.
    EXPECT_EQ(core.sim.music_tick_now(), (notes - 2) * whole_note + foreground_return_tick);
    core.play_out();
    std::vector<ToneEvent> expected;
    for (uint64_t i = 0; i < notes; ++i) {
        expected.push_back({1 + i * whole_note, 1047});
        expected.push_back({263 + i * whole_note, 0});
    }
    EXPECT_EQ(core.sim.tones, expected);
    EXPECT_EQ(core.sim.music_stopped_at, notes * whole_note + 1);
}

TEST(Tune, ABreakWhileWaitingForRoomEndsThroughTheBreakReport) {
    TuneCore core;
    core.sim.ctrl_tap(core.at_tick(50), Key::scroll_lock);
    // Forty notes make 80 entries against the ring's 38, so at tick 50, with the first note still
    // sounding, play is waiting for room and not yet in its final wait.
    EXPECT_EQ(core.ends([&] { core.play(std::string(40, 'd')); }), exit_status_success);
    EXPECT_EQ(core.sim.output, "*Break*");
    const std::vector<ToneEvent> cut = {{1, 1175}, {50, 0}};
    EXPECT_EQ(core.sim.tones, cut);
}

TEST(Tune, ACharacterThatIsNoCommandIsAnIllegalFunctionCall) {
    // In the first two strings a valid c comes before the bad character, yet no tone may be
    // recorded; o9 and t10 fail on the number behind a known letter.
    for (const char* notes : {"cx", "c;d", "o9c", "t10c", "mz"}) {
        TuneCore core;
        EXPECT_NE(core.ends([&] { core.play(notes); }), -1) << notes;
        EXPECT_NE(core.sim.output.find("\r\nIllegal function call in module "), std::string::npos)
            << notes << ": " << core.sim.output;
        EXPECT_TRUE(core.sim.tones.empty()) << notes;
        EXPECT_FALSE(core.sim.music_running) << notes;
    }
}

TEST(Tune, ATuneBufferRefusedAtStartUpStopsBeforeTheFirstScreen) {
    const std::pair<MemoryAnswer, const char*> refusals[] = {
        {MemoryAnswer::too_little, "\r\nOut of memory in module "},
        {MemoryAnswer::arena_damaged, "\r\nDOS memory-arena error\r\n"},
        {MemoryAnswer::refused, "\r\nFar heap corrupt\r\n"},
    };
    for (const auto& [answer, report] : refusals) {
        Core core;
        core.sim.output_console = false;
        core.sim.memory_answers = {answer};
        EXPECT_NE(core.ends([&] { core.start(); }), -1) << report;
        // rfind from position 0 can match only at the very start, so nothing may be printed ahead
        // of the report.
        EXPECT_EQ(core.sim.output.rfind(report, 0), 0u) << core.sim.output;
        // An undisturbed start makes two requests; a single one shows that it stopped at the
        // refusal.
        EXPECT_EQ(core.sim.memory_requests, 1u) << report;
        EXPECT_FALSE(core.rt->sound.buffer_held);
    }
}

TEST(Tune, ATuneBufferOfTwoHundredFiftySixBytesIsAskedFirst) {
    TuneCore core;
    EXPECT_TRUE(core.rt->sound.buffer_held);
    EXPECT_EQ(core.rt->sound.settings, TuneSettings{});
    EXPECT_EQ(core.sim.memory_requests, 2u);  // the tune buffer, then the text storage
}

// The whole story, with the title wait ended by a key while the jingle still plays.
TEST(Tune, AKeyEndsTheTitleWaitButNotTheJingle) {
    SimPlatform sim;
    // Tick 400 lies between the foreground return at 262 and the stop at 599. Music times in this
    // test count from zero, with no origin added.
    const uint64_t title_key = music_ticks(400);
    sim.tap_char(title_key, ' ');
    for (int i = 1; i <= 3; ++i) sim.tap_char(system_ticks(100 * i), ' ');
    sim.type(system_ticks(500), "A\r");
    sim.type(system_ticks(600), "B\r");
    sim.tap_char(system_ticks(700), ' ');
    sim.type(system_ticks(800), "C\r");
    sim.tap_char(system_ticks(900), ' ');
    EXPECT_EQ(run_on_sim(sim), exit_status_success);
    EXPECT_EQ(sim.tones, jingle);
    EXPECT_EQ(sim.music_stopped_at, jingle_end_tick);
    // The briefing was drawn while the D tone sounded.
    const ScreenPicture& page = sim.screen_at(music_ticks(jingle_end_tick) - 1);
    // Row 4 holds the text between the shade bands; it is cut to the text's length because the
    // screen row runs on to column 80.
    EXPECT_EQ(row_bytes(page, 4).substr(0, rows::briefing.size()), rows::briefing) << sim.dump();
}

}  // namespace
}  // namespace kax::test
