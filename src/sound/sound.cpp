#include "sound/sound.hpp"

#include "console/keyboard.hpp"
#include "core/endings.hpp"
#include "core/messages.hpp"
#include "core/waits.hpp"
#include "sound/note_string.hpp"
#include "sound/tune_player.hpp"

namespace kax {

namespace {

void service_or_break(Runtime& rt) {
    if (service_key_requests(rt)) stop_on_break(rt);
}

// Queues an entry, waiting for room while the ring is full. Each try starts the player,
// services the keyboard requests and then sleeps until the player takes an entry.
void queue_waiting(Runtime& rt, const ToneEntry& entry) {
    SoundState& s = rt.sound;
    while (!queue_entry(s, entry)) {
        start_tune_player(rt);
        service_or_break(rt);
        block_until(rt, [&] { return !queue_full(s) || request_pending(rt.keyboard); });
    }
}

// Returns once the last note has started and is in its last tick.
void foreground_wait(Runtime& rt) {
    const SoundState& s = rt.sound;
    for (;;) {
        service_or_break(rt);
        if (foreground_wait_over(s)) return;
        block_until(rt, [&] { return foreground_wait_over(s) || request_pending(rt.keyboard); });
    }
}

MemoryAnswer take_tune_buffer(Runtime& rt) {
    const MemoryAnswer answer = rt.platform.process.request_memory(tune_buffer_bytes);
    if (answer == MemoryAnswer::granted) {
        reset_tone_queue(rt.sound);
        rt.sound.buffer_held = true;
    }
    return answer;
}

MemoryAnswer set_tune_defaults(Runtime& rt) {
    rt.sound.settings = TuneSettings{};
    return MemoryAnswer::granted;
}

}  // namespace

void register_sound_steps(FrameState& frame) {
    frame.startup_list.emplace_back(take_tune_buffer);
    frame.startup_list.emplace_back(set_tune_defaults);
    frame.exit_list.emplace_back(stop_tune);
    frame.exit_list.emplace_back([](Runtime& rt) { rt.sound.buffer_held = false; });
}

void play_tune(Runtime& rt, std::string_view notes) {
    SoundState& s = rt.sound;
    NoteReader reader{notes};
    bool queued = false;
    for (;;) {
        NoteSound sound;
        const ReadResult result = read_sound(reader, s.settings, sound);
        if (result == ReadResult::end) break;
        if (result == ReadResult::illegal) stop_on_error(rt, illegal_function_call);
        // Tone and gap go in one after the other; a retry for room only ever repeats the
        // entry that did not go in.
        if (sound.tone_ticks > 0) {
            queue_waiting(rt, ToneEntry{EntryKind::note, sound.tone_ticks, sound.hz});
            queued = true;
        }
        if (sound.gap_ticks > 0) {
            queue_waiting(rt, ToneEntry{EntryKind::gap, sound.gap_ticks, 0});
            queued = true;
        }
    }
    begin_foreground_wait(s);
    service_or_break(rt);
    if (queued) start_tune_player(rt);
    if (s.settings.mode == TuneMode::foreground) foreground_wait(rt);
}

}  // namespace kax
