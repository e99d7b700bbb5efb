#pragma once
// The tune player, on the music clock, and the story's way into its tone queue.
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

// The tune player runs: from its start until a tick finds the queue empty.
bool tune_playing(const Runtime& rt);
// Stops the tune player at once: the queue emptied, the tone silent, the music clock stopped.
void stop_tune(Runtime& rt);
// One step of the tune player, on every music clock tick.
void tune_player_step(Runtime& rt);

}  // namespace kax
