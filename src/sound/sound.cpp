#include "sound/sound.hpp"

#include "frame/runtime.hpp"

namespace kax {

void register_sound_steps(FrameState&) {}
void play_tune(Runtime&, std::string_view) {}
bool tune_playing(const Runtime&) { return false; }
void stop_tune(Runtime&) {}
void tune_player_step(Runtime&) {}

}  // namespace kax
