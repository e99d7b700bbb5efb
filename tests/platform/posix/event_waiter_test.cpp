// The real waiter: wake-ups from other threads, system ticks, fixed pauses.
#include "platform/posix/event_waiter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kax {
namespace {

struct CountingEvents final : CoreEvents {
    std::atomic<bool> wanted{false};
    std::atomic<int> ticks{0};
    void key_event(const KeyEvent&, const std::optional<Keystroke>&) override {}
    bool timer_wanted() const override { return wanted.load(); }
    void timer_tick() override { ++ticks; }
    void music_tick() override {}
};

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

TEST(EventWaiter, DeliversOneTickPerBoundaryWhileTicksAreWanted) {
    EventWaiter waiter;
    CountingEvents events;
    events.wanted = true;
    waiter.set_events(&events);
    const uint64_t start = system_ticks_now();
    waiter.block_until([&] { return events.ticks.load() >= 3; });
    // Counting starts at the first boundary after the wait began.
    EXPECT_EQ(events.ticks.load(), 3);
    EXPECT_GE(system_ticks_now(), start + 3);
}

TEST(EventWaiter, TicksWhileNotWantedAreNotDelivered) {
    EventWaiter waiter;
    CountingEvents events;
    waiter.set_events(&events);
    std::atomic<bool> done{false};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // past two boundaries
        done = true;
        waiter.notify();
    });
    waiter.block_until([&] { return done.load(); });
    later.join();
    EXPECT_EQ(events.ticks.load(), 0);
}

TEST(EventWaiter, SleepTicksLastsItsTicks) {
    EventWaiter waiter;
    const auto before = std::chrono::steady_clock::now();
    waiter.sleep_ticks(2);
    const auto slept = std::chrono::steady_clock::now() - before;
    EXPECT_GE(slept, std::chrono::microseconds(2 * 54'925));  // two periods of 65,536/1,193,180 s
}

TEST(EventWaiter, SystemTicksRunAtThePitRate) {
    const uint64_t before = system_ticks_now();
    std::this_thread::sleep_for(std::chrono::milliseconds(330));  // 6.0 ticks
    const uint64_t passed = system_ticks_now() - before;
    EXPECT_GE(passed, 5u);
    EXPECT_LE(passed, 7u);
}

}  // namespace
}  // namespace kax
