#pragma once
// The note-string player and the tune player.
#include <string_view>

#include "core/sound_state.hpp"

namespace kax {

struct Runtime;
struct FrameState;

// Adds the tune buffer and the tune defaults to the start-up list, stop_tune and the
// buffer's release to the exit list.
void register_sound_steps(FrameState& frame);

void play_tune(Runtime& rt, std::string_view notes);
bool tune_playing(const Runtime& rt);
void stop_tune(Runtime& rt);
// One step of the tune player, on every music clock tick.
void tune_player_step(Runtime& rt);

}  // namespace kax
