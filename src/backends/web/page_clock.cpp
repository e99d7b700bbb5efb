/*
 * Turns a microsecond time into the system and music ticks that have come due and hands them to
 * the core one by one. Both clocks compute each due time from a tick number rather than adding up
 * intervals, so rounding does not accumulate. catch_up delivers and advances the shared PageClock;
 * next_tick_due reads the same state to tell when the next delivery falls.
 */
#include "backends/web/page_clock.hpp"

#include <algorithm>

#include "platform/pc_clock.hpp"
#include "platform/pc_display.hpp"

namespace kax {

namespace {

constexpr uint64_t nanoseconds_a_microsecond = nanoseconds_per_second / microseconds_a_second;

// Rounded up, as the tick's start in nanoseconds is: the tick has begun at that microsecond.
int64_t tick_start_us(uint64_t tick, uint64_t input_clocks_per_tick) {
    const uint64_t ns = tick_start_ns(tick, input_clocks_per_tick);
    // Adding 999 before dividing rounds up: 2001 ns gives 3 us, while 2000 ns stays 2.
    return static_cast<int64_t>((ns + nanoseconds_a_microsecond - 1) / nanoseconds_a_microsecond);
}

}  // namespace

int64_t system_tick_time(uint64_t tick) {
    return tick_start_us(tick, input_clocks_per_system_tick);
}

int64_t music_tick_time(const PageClock& clock, uint64_t tick) {
    return clock.music_origin + tick_start_us(tick, input_clocks_per_music_tick);
}

int64_t music_tick_sample(uint64_t tick, int sample_rate) {
    // The product of three factors can outgrow 64 bits, hence the 128-bit type; a negative rate
    // counts as 0.
    const auto scaled = static_cast<unsigned __int128>(tick) * input_clocks_per_music_tick *
                        static_cast<uint64_t>(std::max(0, sample_rate));
    return static_cast<int64_t>(scaled / pc_input_clock_hz);
}

uint64_t system_tick_at(int64_t microseconds) {
    const auto ns =
        static_cast<uint64_t>(std::max<int64_t>(0, microseconds)) * nanoseconds_a_microsecond;
    return ticks_in_ns(ns, input_clocks_per_system_tick);
}

void start_music_clock(PageClock& clock, int64_t now) {
    clock.music_running = true;
    // A start from inside a tick cannot place the origin before that tick's own time.
    clock.music_origin = std::max(now, clock.caught_up_to);
    clock.music_delivered = 0;
}

void stop_music_clock(PageClock& clock) {
    clock.music_running = false;
}

void catch_up(PageClock& clock, CoreEvents& events, int64_t now) {
    now = std::max(now, clock.caught_up_to);
    // Both due times are worked out afresh each pass, since the tick just delivered may have
    // started or stopped either clock.
    for (;;) {
        if (!events.timer_wanted()) {
            clock.counting = false;
        } else if (!clock.counting) {
            clock.counting = true;
            // Ticks up to caught_up_to count as delivered, so the first one given is the next
            // boundary.
            clock.system_delivered = system_tick_at(clock.caught_up_to);
        }
        std::optional<int64_t> system_due;
        if (clock.counting) system_due = system_tick_time(clock.system_delivered + 1);
        std::optional<int64_t> music_due;
        if (clock.music_running) music_due = music_tick_time(clock, clock.music_delivered + 1);
        // On a tie the system tick goes first.
        const bool system_first = system_due && (!music_due || *system_due <= *music_due);
        if (system_first && *system_due <= now) {
            clock.caught_up_to = *system_due;
            ++clock.system_delivered;
            events.timer_tick();
        } else if (music_due && *music_due <= now) {
            clock.caught_up_to = *music_due;
            // Counted before the call: a music clock restarted inside music_tick resets this to 0,
            // and counting afterwards would skip its tick 1.
            ++clock.music_delivered;
            events.music_tick();
        } else {
            break;
        }
    }
    clock.caught_up_to = now;
}

std::optional<int64_t> next_tick_due(const PageClock& clock, const CoreEvents& events) {
    std::optional<int64_t> due;
    if (events.timer_wanted()) {
        // Not counting yet: the next boundary after the latest time delivered to.
        const uint64_t last =
            clock.counting ? clock.system_delivered : system_tick_at(clock.caught_up_to);
        due = system_tick_time(last + 1);
    }
    if (clock.music_running) {
        const int64_t music = music_tick_time(clock, clock.music_delivered + 1);
        due = due ? std::min(*due, music) : music;
    }
    return due;
}

}  // namespace kax
