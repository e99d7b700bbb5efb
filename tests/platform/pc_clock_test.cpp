// The PC timer's ticks in time and back, for the system clock and the music clock alike.
#include "platform/pc_clock.hpp"

#include <gtest/gtest.h>

namespace kax {
namespace {

TEST(PcClock, ATickBeginsAtItsTimeAndNotANanosecondEarlier) {
    // 65,536 / 1,193,180 s and 2,048 / 1,193,180 s, rounded up.
    EXPECT_EQ(tick_start_ns(1, input_clocks_per_system_tick), 54'925'494u);
    EXPECT_EQ(tick_start_ns(1, input_clocks_per_music_tick), 1'716'422u);
    for (const uint64_t per_tick : {input_clocks_per_system_tick, input_clocks_per_music_tick}) {
        SCOPED_TRACE(per_tick);
        // A day of ticks, with no drift: the same at the start and a day later.
        const uint64_t a_day = 86'400 * pc_input_clock_hz / per_tick;
        for (const uint64_t tick : {uint64_t{1}, uint64_t{2}, uint64_t{18}, uint64_t{582}, a_day}) {
            const uint64_t at = tick_start_ns(tick, per_tick);
            EXPECT_EQ(ticks_in_ns(at, per_tick), tick) << tick;
            EXPECT_EQ(ticks_in_ns(at - 1, per_tick), tick - 1) << tick;
        }
    }
    EXPECT_EQ(ticks_in_ns(nanoseconds_per_second, input_clocks_per_system_tick), 18u);
    EXPECT_EQ(ticks_in_ns(nanoseconds_per_second, input_clocks_per_music_tick), 582u);
}

}  // namespace
}  // namespace kax
