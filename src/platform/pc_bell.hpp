#pragma once
// The console bell of a PC: the speaker's square tone at 1,193,180 / 1491 (about 800 Hz) for a
// quarter of a second. The displays that sound it on a tone device use these.
#include <chrono>
#include <cstdint>

#include "platform/pc_clock.hpp"

namespace kax {

inline constexpr uint32_t bell_divisor = 1491;
inline constexpr double bell_hz = static_cast<double>(pc_input_clock_hz) / bell_divisor;
inline constexpr std::chrono::milliseconds bell_length{250};

}  // namespace kax
