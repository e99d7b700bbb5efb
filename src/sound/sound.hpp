#pragma once
// play_tune, the note-string player, and the sound module's steps of start-up and exit.
#include <string_view>

#include "core/sound_state.hpp"

namespace kax {

struct Runtime;
struct FrameState;

// Adds the tune buffer and the tune defaults to the start-up list, stop_tune and the
// buffer's release to the exit list.
void register_sound_steps(FrameState& frame);

// Queues the string's tones and gaps and starts the tune player; in foreground mode it
// returns once the last note plays its last tick.
void play_tune(Runtime& rt, std::string_view notes);

}  // namespace kax
