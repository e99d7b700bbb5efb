// The page's clocks: every tick due delivered in time order however late the page's timer
// fires, none skipped; system ticks only while a timed wait counts; a tune started from
// inside a music tick counts from that tick.
#include "backends/web/page_clock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kax {
namespace {

struct Recorder final : CoreEvents {
    PageClock* clock = nullptr;
    bool timed_wait = false;
    std::vector<std::string> ticks;  // "s" + time or "m" + time, as delivered
    int restart_at_music_tick = 0;

    void key_event(const KeyEvent&, const std::optional<Keystroke>&) override {}
    bool timer_wanted() const override { return timed_wait; }
    void timer_tick() override { ticks.push_back("s" + std::to_string(clock->caught_up_to)); }
    void music_tick() override {
        ticks.push_back("m" + std::to_string(clock->music_delivered));
        if (static_cast<int>(clock->music_delivered) == restart_at_music_tick) {
            start_music_clock(*clock, clock->caught_up_to);
        }
    }
};

TEST(PageClock, TickTimesFollowThePcClock) {
    EXPECT_EQ(system_tick_time(0), 0);
    EXPECT_EQ(system_tick_time(1), 54'926);  // 65536 / 1193180 s, rounded up
    EXPECT_EQ(system_tick_time(18), 988'659);
    EXPECT_EQ(system_tick_at(54'925), 0u);
    EXPECT_EQ(system_tick_at(54'926), 1u);
    PageClock c;
    start_music_clock(c, 1'000);
    EXPECT_EQ(music_tick_time(c, 1), 1'000 + 1'717);  // 2048 / 1193180 s
    EXPECT_EQ(music_tick_time(c, 582'607), 1'000 + 999'999'276);
    // 48000 / 582.607 = 82.39 samples a tick.
    EXPECT_EQ(music_tick_sample(1, 48'000), 82);
    EXPECT_EQ(music_tick_sample(100, 48'000), 8'238);
    EXPECT_EQ(music_tick_sample(582'607, 48'000), 47'999'965);  // 1000 s, less 0.7 ms
}

TEST(PageClock, LateTimerCatchesUpEveryTickInOrder) {
    PageClock c;
    Recorder r;
    r.clock = &c;
    r.timed_wait = true;
    catch_up(c, r, 10'000);  // the timed wait begins: counts from tick 1
    start_music_clock(c, 10'000);
    EXPECT_EQ(next_tick_due(c, r), 10'000 + 1'717);
    catch_up(c, r, 60'000);          // one late timer
    ASSERT_EQ(r.ticks.size(), 30u);  // 29 music ticks (1716.4 us each) and system tick 1
    EXPECT_EQ(r.ticks.front(), "m1");
    EXPECT_EQ(r.ticks[25], "m26");     // at 54627 us
    EXPECT_EQ(r.ticks[26], "s54926");  // between music ticks 26 and 27 (56344 us)
    EXPECT_EQ(r.ticks[27], "m27");
    EXPECT_EQ(r.ticks.back(), "m29");
    // Time never runs back: an earlier event time delivers nothing again.
    catch_up(c, r, 50'000);
    EXPECT_EQ(r.ticks.size(), 30u);
}

TEST(PageClock, SystemTicksOnlyWhileATimedWaitCounts) {
    PageClock c;
    Recorder r;
    r.clock = &c;
    catch_up(c, r, 500'000);
    EXPECT_TRUE(r.ticks.empty());
    EXPECT_EQ(next_tick_due(c, r), std::nullopt);
    r.timed_wait = true;
    EXPECT_EQ(next_tick_due(c, r), system_tick_time(10));  // the boundary after 500 ms
    catch_up(c, r, 650'000);
    ASSERT_EQ(r.ticks.size(), 2u);  // ticks 10 and 11; none made up from before
    EXPECT_EQ(r.ticks[0], "s" + std::to_string(system_tick_time(10)));
    r.timed_wait = false;
    catch_up(c, r, 2'000'000);
    EXPECT_EQ(r.ticks.size(), 2u);
}

TEST(PageClock, TuneStartedInsideAMusicTickCountsFromIt) {
    PageClock c;
    Recorder r;
    r.clock = &c;
    r.restart_at_music_tick = 3;
    start_music_clock(c, 0);
    catch_up(c, r, 3 * 1'717 + 2 * 1'717);
    // Ticks 1-3, then the new clock's 1 and 2, at 3 ticks' time plus theirs.
    EXPECT_EQ(r.ticks, (std::vector<std::string>{"m1", "m2", "m3", "m1", "m2"}));
    stop_music_clock(c);
    EXPECT_EQ(next_tick_due(c, r), std::nullopt);
}

}  // namespace
}  // namespace kax
