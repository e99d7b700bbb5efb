#pragma once
// Whether a sound output may be there, asked before the sound library is loaded.
#include <functional>
#include <string>

namespace kax {

// Whether this machine may have a sound output for the library to find: a driver named
// (SDL_AUDIODRIVER), a sound server's address or socket (PulseAudio, PipeWire), or a sound
// card's playback device. Without one the library is not loaded at all and the game plays
// silently. `env` looks up a variable (nullptr when unset); paths are taken under `root`.
using EnvLookup = std::function<const char*(const char*)>;
bool sound_output_may_exist(const EnvLookup& env, const std::string& root = "");

}  // namespace kax
