// The real waiter: wake-ups from other threads, system ticks, fixed pauses.
#include "platform/posix/event_waiter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/pc_clock.hpp"

namespace kax {
namespace {

using std::chrono::steady_clock;

// Wants system ticks until it has counted `wanted` of them, as a timed wait does.
struct CountingEvents final : CoreEvents {
    std::atomic<int> wanted{0};
    std::atomic<int> ticks{0};
    void key_event(const KeyEvent&, const std::optional<Keystroke>&) override {}
    bool timer_wanted() const override { return ticks.load() < wanted.load(); }
    void timer_tick() override { ++ticks; }
    void music_tick() override {}
};

uint64_t ticks_in(steady_clock::duration d) {
    return ticks_in_ns(static_cast<uint64_t>(std::chrono::nanoseconds(d).count()),
                       input_clocks_per_system_tick);
}

TEST(EventWaiter, NoWakeUpIsLostUnderManyNotifies) {
    EventWaiter waiter;
    std::atomic<int> produced{0};
    constexpr int total = 20'000;
    std::thread producer([&] {
        for (int i = 0; i < total; ++i) {
            ++produced;
            waiter.notify();
        }
    });
    for (int goal = 1000; goal <= total; goal += 1000)
        waiter.block_until([&] { return produced.load() >= goal; });
    producer.join();
    EXPECT_EQ(produced.load(), total);
}

// About `count` nanoseconds of doing nothing, without a system call.
void spin(int count) {
    std::atomic<int> steps{0};
    while (steps.fetch_add(1, std::memory_order_relaxed) < count) {
    }
}

// Each round the story's thread waits on a condition that another thread makes true at a
// moment of its own, near the waiter's looks at it and its going to sleep: each side waits a
// random while, the waiter inside its condition and the other after seeing it look, and the
// other looks on without sleeping, so as not to come late. A wake-up lost would leave the
// waiter asleep for good: after a second the other thread wakes it once more, and the rounds
// stop there. On a loaded machine fewer rounds fit in the time given.
TEST(EventWaiter, AWakeUpAsTheWaiterGoesToSleepEndsItsWait) {
    constexpr int rounds = 20'000;
    constexpr auto rounds_for = std::chrono::seconds(2);
    constexpr auto lost_after = std::chrono::seconds(1);
    EventWaiter waiter;
    std::atomic<int> looked{0};    // the round whose condition the waiter has looked at
    std::atomic<int> ended{0};     // the round whose condition holds
    std::atomic<int> returned{0};  // the round whose wait has returned
    std::atomic<bool> finished{false};
    std::atomic<bool> stop{false};
    int lost_in = 0;

    std::thread ender([&] {
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> pause(0, 200);
        for (int round = 1;; ++round) {
            // Spinning, but giving way before long where the two share a processor.
            for (int looks = 0; looked.load() < round; ++looks) {
                if (finished.load()) return;
                if (looks > 1000) std::this_thread::yield();
            }
            spin(pause(random));
            ended.store(round);
            waiter.notify();
            const auto lost_at = steady_clock::now() + lost_after;
            while (returned.load() < round) {
                if (steady_clock::now() > lost_at) {
                    lost_in = round;
                    stop = true;
                    waiter.notify();
                    return;
                }
                std::this_thread::yield();
            }
        }
    });
    std::mt19937 random(29);
    std::uniform_int_distribution<int> pause(0, 100);
    const auto rounds_end = steady_clock::now() + rounds_for;
    for (int round = 1; round <= rounds && !stop.load() && steady_clock::now() < rounds_end;
         ++round) {
        waiter.block_until([&] {
            looked.store(round);
            spin(pause(random));
            return ended.load() >= round || stop.load();
        });
        returned.store(round);
    }
    finished = true;
    ender.join();
    EXPECT_EQ(lost_in, 0) << "the wake-up of round " << lost_in << " was lost";
}

TEST(EventWaiter, DeliversOneTickPerBoundaryWhileTicksAreWanted) {
    EventWaiter waiter;
    CountingEvents events;
    events.wanted = 3;
    waiter.set_events(&events);
    const uint64_t start = system_ticks_now();
    waiter.block_until([&] { return events.ticks.load() >= 3; });
    // Counting starts at the first boundary after the wait began, and stops once no more are
    // wanted, however late the waiter woke.
    EXPECT_EQ(events.ticks.load(), 3);
    EXPECT_GE(system_ticks_now(), start + 3);
}

TEST(EventWaiter, TicksWhileNotWantedAreNotDelivered) {
    EventWaiter waiter;
    CountingEvents events;
    waiter.set_events(&events);
    std::atomic<bool> done{false};
    const uint64_t start = system_ticks_now();
    std::thread later([&] {
        while (system_ticks_now() < start + 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        done = true;
        waiter.notify();
    });
    waiter.block_until([&] { return done.load(); });
    later.join();
    EXPECT_EQ(events.ticks.load(), 0);
}

TEST(EventWaiter, SleepTicksLastsItsTicks) {
    EventWaiter waiter;
    const auto before = steady_clock::now();
    waiter.sleep_ticks(2);
    const auto slept = steady_clock::now() - before;
    EXPECT_GE(slept, std::chrono::microseconds(2 * 54'925));  // two periods of 65,536/1,193,180 s
}

// The ticks between two looks at the count lie between the whole periods of the least and of
// the most time that can have passed between them, however late the looks come.
TEST(EventWaiter, SystemTicksRunAtThePitRate) {
    const auto before_first = steady_clock::now();
    const uint64_t first = system_ticks_now();
    const auto after_first = steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(330));  // about 6 ticks
    const auto before_last = steady_clock::now();
    const uint64_t last = system_ticks_now();
    const auto after_last = steady_clock::now();
    EXPECT_GE(last - first, ticks_in(before_last - after_first));
    EXPECT_LE(last - first, ticks_in(after_last - before_first) + 1);
}

}  // namespace
}  // namespace kax
