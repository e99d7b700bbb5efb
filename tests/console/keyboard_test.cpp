/*
 * Checks how long a wait for a key lasts and what a key event does to the keyboard state. One
 * group of tests scripts presses at given ticks on the simulated platform, lets wait_for_key run
 * the simulated clock up to them, and compares the clock and the queue with what is expected. The
 * other hands events straight to on_key_event and reads the pass-on result and the request flags.
 * The two meet in service_key_requests, which acts on the flags that earlier events left, so an
 * event has to arrive before the service call that is to see it.
 */
#include "sim_fixture.hpp"

namespace kax::test {
namespace {

TEST(TicksForSeconds, FollowsTheFixedRule) {
    // The values fit 18.2 ticks a second rounded to the nearest tick: 3 seconds are 54.6 and give
    // 55, 4 are 72.8 and give 73. Zero, a negative count and 131'072, one above the largest count
    // that still converts here, give 0.
    const std::pair<int32_t, uint32_t> cases[] = {
        {1, 18}, {2, 36}, {3, 55},      {4, 73}, {10, 182}, {60, 1'092}, {131'071, 2'385'492},
        {0, 0},  {-5, 0}, {131'072, 0},
    };
    for (const auto& [seconds, ticks] : cases)
        EXPECT_EQ(ticks_for_seconds(seconds), ticks) << seconds;
}

struct KeyWaitTest : ::testing::Test {
    Core core;
    // Has to stay below core, since members are initialized in the order they are declared. It is
    // bound before SetUp calls start, so it relies on start keeping the same Runtime.
    Runtime& rt = *core.rt;
    void SetUp() override { core.start(); }
    // Empties the queue as it reads, so a second call in the same test sees only what was queued
    // since.
    std::string queued() {
        std::string out;
        while (auto k = rt.keyboard.queue.pop()) out += static_cast<char>(k->character);
        return out;
    }
};

TEST_F(KeyWaitTest, ShiftAloneEndsAWaitAndQueuesNothing) {
    core.sim.tap(system_ticks(5), Key::left_shift);
    // A limit of 0 seconds sets no time limit: the wait runs until a press comes.
    wait_for_key(rt, 0);
    EXPECT_EQ(core.sim.now, system_ticks(5));
    EXPECT_TRUE(rt.keyboard.queue.empty());
}

// The wait looks for a new press, not for a filled queue, so the waiting 'a' does not cut it
// short. The 'b' that ends it is not used up either: it stays for whoever reads the queue next.
TEST_F(KeyWaitTest, QueuedKeystrokesDoNotEndAWaitAndTheNewOneQueuesBehind) {
    rt.keyboard.queue.push(typed('a'));
    core.sim.tap_char(system_ticks(7), 'b');
    wait_for_key(rt, 0);
    EXPECT_EQ(core.sim.now, system_ticks(7));
    EXPECT_EQ(queued(), "ab");
}

TEST_F(KeyWaitTest, TimedWaitEndsOnTheEighteenthTickOrAtAKey) {
    // Ticks are counted at their boundaries, not as a span from the start of the wait. From inside
    // tick 3 the first one counted is 4, so the eighteenth is 21.
    core.sim.now = system_ticks(3) + 100;  // part way through a tick period
    wait_for_key(rt, 1);
    EXPECT_EQ(core.sim.now, system_ticks(3 + 18));

    // The second wait starts at tick 21 and would run out at 39, so the key at 30 comes first.
    core.sim.tap_char(system_ticks(30), 'k');
    wait_for_key(rt, 1);
    EXPECT_EQ(core.sim.now, system_ticks(30));
    EXPECT_EQ(queued(), "k");
}

TEST_F(KeyWaitTest, KeyHeldThroughSeveralWaitsEndsEachWithItsRepeats) {
    // Presses with no release between them are what auto-repeat looks like. Each wait takes one
    // and leaves the later ones for the next wait, and the release at 35 lies behind them all.
    for (int i = 1; i <= 3; ++i) core.sim.key_down(system_ticks(i * 10), Key::letter, typed('r'));
    core.sim.key_up(system_ticks(35), Key::letter);
    for (int i = 1; i <= 3; ++i) {
        wait_for_key(rt, 0);
        EXPECT_EQ(core.sim.now, system_ticks(i * 10));
    }
    EXPECT_EQ(queued(), "rrr");
}

TEST_F(KeyWaitTest, AReleaseDoesNotEndAWait) {
    // If a release counted, the clock would stop at tick 2 instead of 9.
    core.sim.key_up(system_ticks(2), Key::letter);
    core.sim.tap_char(system_ticks(9), 'x');
    wait_for_key(rt, 0);
    EXPECT_EQ(core.sim.now, system_ticks(9));
}

TEST(ServiceKeyRequests, PauseThenBreakEndsThePauseAndReportsTheBreak) {
    Core core;
    core.start();
    // The three flags say whether the event is a release, whether Ctrl is down and whether Alt is
    // down.
    KeyEvent num_lock{Key::num_lock, false, true, false};
    KeyEvent scroll_lock{Key::scroll_lock, false, true, false};
    // Both events come before anything services them. No pause is in force yet, so the second
    // raises a break request, not a request to end a pause, and the two are pending together.
    EXPECT_EQ(on_key_event(core.rt->keyboard, num_lock), KeyPass::swallowed);
    EXPECT_EQ(on_key_event(core.rt->keyboard, scroll_lock), KeyPass::swallowed);
    // True reports the break. No further key is scripted, so the call has to come back without
    // waiting for one.
    EXPECT_TRUE(service_key_requests(*core.rt));
    EXPECT_FALSE(core.rt->keyboard.paused);
}

TEST(ServiceKeyRequests, WhilePausedOnlyAnOtherKeyEndsThePauseAndMakesNoKeystroke) {
    Core core;
    core.start();
    SimPlatform& sim = core.sim;
    sim.ctrl_tap(system_ticks(1), Key::num_lock);
    sim.tap(system_ticks(2), Key::left_shift);
    sim.tap(system_ticks(3), Key::ctrl);
    sim.tap(system_ticks(4), Key::caps_lock);
    sim.tap(system_ticks(5), Key::alt);
    sim.tap_char(system_ticks(6), 'L');
    wait_for_key(*core.rt, 0);  // the Ctrl press ends it
    wait_for_key(*core.rt, 0);  // the Num Lock press: the pause request
    // This call holds the pause itself and runs the clock on until a key ends it: the presses at
    // ticks 2 to 5 go by and the 'L' at 6 ends it. False means that no break was asked for.
    EXPECT_FALSE(service_key_requests(*core.rt));
    EXPECT_EQ(sim.now, system_ticks(6));
    EXPECT_FALSE(core.rt->keyboard.paused);
    EXPECT_TRUE(core.rt->keyboard.queue.empty());
}

TEST(OnKeyEvent, PassOnAndSwallowTable) {
    enum Paused : bool { free = false, paused = true };
    struct Case {
        const char* name;
        KeyEvent event;
        Paused state;
        KeyPass pass;
        // pause_request works in both directions: raised while free it asks for a pause, raised
        // while paused it asks for the pause to end. That is why Ctrl+Break raises break_request
        // in the free state but pause_request in a pause.
        bool pause_request, break_request;
    };
    // In a pause, swallowing a key and ending the pause are separate matters. Shift and a Ctrl
    // release are passed on; Num Lock, Ins and Alt are swallowed but leave the pause in force; a
    // letter or cursor key press is swallowed and ends it.
    const Case cases[] = {
        {"Ctrl+Num Lock",
         {Key::num_lock, false, true, false},
         free,
         KeyPass::swallowed,
         true,
         false},
        {"Ctrl+Num Lock paused",
         {Key::num_lock, false, true, false},
         paused,
         KeyPass::swallowed,
         false,
         false},
        {"Ctrl+Break",
         {Key::scroll_lock, false, true, false},
         free,
         KeyPass::swallowed,
         false,
         true},
        {"Ctrl+Break paused",
         {Key::scroll_lock, false, true, false},
         paused,
         KeyPass::swallowed,
         true,
         false},
        {"Ctrl+Break release paused",
         {Key::scroll_lock, true, true, false},
         paused,
         KeyPass::swallowed,
         true,
         false},
        {"Ctrl+Alt+Break",
         {Key::scroll_lock, false, true, true},
         free,
         KeyPass::swallowed,
         false,
         false},
        {"Num Lock alone",
         {Key::num_lock, false, false, false},
         free,
         KeyPass::passed_on,
         false,
         false},
        {"Num Lock paused",
         {Key::num_lock, false, false, false},
         paused,
         KeyPass::swallowed,
         false,
         false},
        {"Shift paused",
         {Key::left_shift, false, false, false},
         paused,
         KeyPass::passed_on,
         false,
         false},
        {"Ctrl release paused",
         {Key::ctrl, true, false, false},
         paused,
         KeyPass::passed_on,
         false,
         false},
        {"Ins paused", {Key::ins, false, false, false}, paused, KeyPass::swallowed, false, false},
        {"Alt paused", {Key::alt, false, false, false}, paused, KeyPass::swallowed, false, false},
        {"letter paused",
         {Key::letter, false, false, false},
         paused,
         KeyPass::swallowed,
         true,
         false},
        {"letter release paused, down before the pause",
         {Key::letter, true, false, false},
         paused,
         KeyPass::swallowed,
         false,
         false},
        {"cursor key paused",
         {Key::up, false, false, false},
         paused,
         KeyPass::swallowed,
         true,
         false},
        {"letter", {Key::letter, false, false, false}, free, KeyPass::passed_on, false, false},
        {"letter release",
         {Key::letter, true, false, false},
         free,
         KeyPass::passed_on,
         false,
         false},
    };
    for (const Case& c : cases) {
        // Each row gets a new state, because a request raised by one row would otherwise still be
        // set in the next.
        KeyboardState k;
        k.paused = c.state == paused;
        EXPECT_EQ(on_key_event(k, c.event), c.pass) << c.name;
        EXPECT_EQ(k.pause_request.load(), c.pause_request) << c.name;
        EXPECT_EQ(k.break_request.load(), c.break_request) << c.name;
    }
}

// A key held down as a pause begins (the one that turned the page) is let go without
// ending it; its auto-repeat does end it, as any press does, and so does a key that goes down
// and up within the pause.
TEST(OnKeyEvent, OnlyAKeyOfThePauseEndsIt) {
    const KeyEvent press{Key::space, false, false, false};
    const KeyEvent release{Key::space, true, false, false};
    struct Case {
        const char* name;
        std::vector<KeyEvent> before, during;
        bool pause_request;
    };
    // The first and third rows contain the same release. In the third its press fell within the
    // pause and raised the request, and the release must not take it back.
    const Case cases[] = {
        {"let go", {press}, {release}, false},
        {"repeats", {press}, {press}, true},
        {"pressed and let go in the pause", {}, {press, release}, true},
        {"let go before the pause, then pressed", {press, release}, {press}, true},
    };
    for (const Case& c : cases) {
        KeyboardState k;
        // These events are fed while paused is still false, so they count as keys from before the
        // pause.
        for (const KeyEvent& e : c.before) on_key_event(k, e);
        k.paused = true;
        for (const KeyEvent& e : c.during) EXPECT_EQ(on_key_event(k, e), KeyPass::swallowed);
        EXPECT_EQ(k.pause_request.load(), c.pause_request) << c.name;
    }
}

TEST(OnKeyEvent, CtrlPrtScSetsTheEchoRequestAndGoesOn) {
    KeyboardState k;
    // Unlike Ctrl+Num Lock and Ctrl+Break, this press is not swallowed: it raises its request and
    // still goes on as a key.
    EXPECT_EQ(on_key_event(k, KeyEvent{Key::prtsc, false, true, false}), KeyPass::passed_on);
    EXPECT_TRUE(k.echo_request);
}

}  // namespace
}  // namespace kax::test
