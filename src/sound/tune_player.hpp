#pragma once
// The tune player's side of the tone queue, and the story's way into it.
#include "core/sound_state.hpp"

namespace kax {

struct Runtime;

// Queues one entry with its counter change in one step; false when the ring is full.
bool queue_entry(SoundState& sound, const ToneEntry& entry);
bool queue_full(SoundState& sound);
// From here on the tune player notes every tick that ends the foreground wait; the
// counters as they stand now may end it already.
void begin_foreground_wait(SoundState& sound);
// The foreground wait may return: since it began, the last note has reached its last tick.
bool foreground_wait_over(const SoundState& sound);
// Starts the tune player and the music clock unless the player runs already.
void start_tune_player(Runtime& rt);
// Empties the queue and zeroes the counters: a fresh tune buffer.
void reset_tone_queue(SoundState& sound);

}  // namespace kax
