#pragma once
// The system timer and the music clock of a page, whose own timers are coarse and late: each
// tick has its time on the page's monotonic clock, and whenever the page gets control every
// tick that has come due is delivered, in time order, none skipped. Pure: times in, ticks to
// the core out.
#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

namespace kax {

struct PageClock {
    // System ticks count while a timed wait runs (CoreEvents::timer_wanted), from the first
    // boundary after it began; they change nothing otherwise and are not made up for later.
    bool counting = false;
    uint64_t system_delivered = 0;  // the last system tick delivered, counted from the origin
    // The music clock: its ticks are counted from its start, tick 1 the first.
    bool music_running = false;
    int64_t music_origin = 0;  // microseconds
    uint64_t music_delivered = 0;
    int64_t caught_up_to = 0;  // the latest time delivered to; time never runs back
};

// The page's time, in microseconds from its origin, at which a tick begins (rounded up, so
// that at that time it has begun).
int64_t system_tick_time(uint64_t tick);
int64_t music_tick_time(const PageClock& clock, uint64_t tick);
// The output sample, counted from the music clock's start at a sample rate, at which a music
// tick begins (rounded down): where the tones of that tick start and stop.
int64_t music_tick_sample(uint64_t tick, int sample_rate);
// The system tick under way at a time.
uint64_t system_tick_at(int64_t microseconds);

void start_music_clock(PageClock& clock, int64_t now);
void stop_music_clock(PageClock& clock);

// Delivers every tick due at or before now, in order; the core may start or stop the music
// clock from inside a music tick.
void catch_up(PageClock& clock, CoreEvents& events, int64_t now);

// When the next tick falls due; none while neither clock has anything to deliver.
std::optional<int64_t> next_tick_due(const PageClock& clock, const CoreEvents& events);

}  // namespace kax
