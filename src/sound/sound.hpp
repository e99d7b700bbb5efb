#pragma once
// The note-string player, the tone queue and the tune player.
//
// play_tune and stop_tune run on the story's thread; the tune player step runs on the
// music clock (the audio callback or a clock thread). They share the queue and its two
// counters under one lock that each side holds for a few instructions only.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "sound/note_string.hpp"
#include "sound/tone_queue.hpp"

namespace kax {

struct Runtime;
struct FrameState;

struct SoundState {
    TuneSettings settings;
    bool buffer_held = false;  // the tune buffer, from the start-up list to the exit list

    std::mutex lock;  // guards queue and sounding; the counters are written under it
    ToneQueue queue;
    bool sounding = false;  // the tone device sounds a note entry
    // Note entries queued and not yet started (gaps are not counted).
    std::atomic<uint32_t> notes_waiting{0};
    // Ticks still to run of the sounding entry; 0 while the tune player is stopped.
    std::atomic<uint32_t> ticks_left{0};
    std::atomic<bool> playing{false};  // the tune player runs
    // Set by the tune player on a tick that ends with both counters at most 1; cleared
    // as the foreground wait begins. The audio callback runs many ticks in one burst, so
    // the story's thread may never see the counters themselves in that state.
    std::atomic<bool> last_note_reached{false};
};

// Adds the tune buffer and the tune defaults to the start-up list, stop_tune and the
// buffer's release to the exit list.
void register_sound_steps(FrameState& frame);

void play_tune(Runtime& rt, std::string_view notes);
bool tune_playing(const Runtime& rt);
void stop_tune(Runtime& rt);
// One step of the tune player, on every music clock tick.
void tune_player_step(Runtime& rt);

}  // namespace kax
