#pragma once
// The console bell on a tone device that tunes play too: a bell rung while one sounds adds
// nothing, a tune's start silences a bell, and the bell's tone (bell_hz) stops bell_length
// after it began. Pure: the caller gives the times and sounds or silences the tone.
#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>

#include "platform/pc_bell.hpp"
#include "platform/square_wave.hpp"

namespace kax {

// The bell's tone whole, in samples at the tones' rate.
inline constexpr auto bell_samples = static_cast<uint64_t>(
    std::chrono::duration<int64_t, std::ratio<1, audio_sample_rate>>(bell_length).count());

struct BellTone {
    // While the bell's tone sounds: when it is to stop, on the caller's clock.
    std::optional<std::chrono::microseconds> ends;
};

// A bell rung at `now`: true when its tone is to start, false while one sounds.
bool ring_bell(BellTone& bell, std::chrono::microseconds now);

// A tune starts at `now`: true when the bell's tone still sounds and is to be silenced. The
// bell is forgotten either way: the tune's tones have the device.
bool bell_gives_way(BellTone& bell, std::chrono::microseconds now);

// Time has come to `now`: true when the bell's tone is due to stop.
bool bell_ends(BellTone& bell, std::chrono::microseconds now);

}  // namespace kax
