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

}  // namespace kax
