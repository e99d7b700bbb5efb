#pragma once
// The PC's interval timer: one input clock divided down to the system timer tick that
// times key waits and to the music clock tick that drives the tune player.
#include <cstdint>

namespace kax {

inline constexpr uint64_t pc_input_clock_hz = 1'193'180;
// Input clock periods in one system timer tick: about 18.2065 ticks a second.
inline constexpr uint64_t input_clocks_per_system_tick = 65'536;
// Input clock periods in one music clock tick: about 582.607 ticks a second.
inline constexpr uint64_t input_clocks_per_music_tick = 2'048;

inline constexpr uint64_t nanoseconds_per_second = 1'000'000'000;

// The time from a clock's start to the start of its tick number `tick`, for a clock of
// `input_clocks_per_tick`, rounded up: at that time the tick has really begun.
constexpr uint64_t tick_start_ns(uint64_t tick, uint64_t input_clocks_per_tick) {
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(tick) * input_clocks_per_tick * nanoseconds_per_second;
    return static_cast<uint64_t>((scaled + pc_input_clock_hz - 1) / pc_input_clock_hz);
}

// The whole ticks of such a clock in `ns` from its start.
constexpr uint64_t ticks_in_ns(uint64_t ns, uint64_t input_clocks_per_tick) {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(ns) * pc_input_clock_hz;
    return static_cast<uint64_t>(scaled / (input_clocks_per_tick * nanoseconds_per_second));
}

}  // namespace kax
