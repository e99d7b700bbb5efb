#include "sound/tune_player.hpp"

#include "core/waits.hpp"

namespace kax {

namespace {

// The end of the foreground wait: the last note has started and runs its last tick, or
// nothing is left to sound. Under the lock, on every tick and as the wait begins, so that
// no state of the counters is missed however many ticks the music clock runs at once.
void note_foreground_point(SoundState& s) {
    if (s.notes_waiting.load() <= 1 && s.ticks_left.load() <= 1) s.last_note_reached = true;
}

// The head entry of the queue starts in this tick, with its tone or its silence; false
// when the queue is empty.
bool start_next_entry(SoundState& s, ToneDevice& tone) {
    const std::optional<ToneEntry> entry = s.queue.pop();
    if (!entry) return false;
    if (entry->kind == EntryKind::note) {
        s.notes_waiting.fetch_sub(1);
        tone.tone_start(entry->hz);
        s.sounding = true;
    } else if (s.sounding) {
        tone.tone_stop();
        s.sounding = false;
    }
    s.ticks_left = entry->duration;
    return true;
}

}  // namespace

bool queue_entry(SoundState& s, const ToneEntry& entry) {
    std::lock_guard guard(s.lock);
    if (!s.queue.push(entry)) return false;
    if (entry.kind == EntryKind::note) s.notes_waiting.fetch_add(1);
    return true;
}

void begin_foreground_wait(SoundState& s) {
    std::lock_guard guard(s.lock);
    s.last_note_reached = false;
    note_foreground_point(s);
}

bool foreground_wait_over(const SoundState& s) {
    return s.last_note_reached.load();
}

bool queue_full(SoundState& s) {
    std::lock_guard guard(s.lock);
    return s.queue.full();
}

void reset_tone_queue(SoundState& s) {
    std::lock_guard guard(s.lock);
    s.queue.clear();
    s.notes_waiting = 0;
    s.ticks_left = 0;
}

void start_tune_player(Runtime& rt) {
    SoundState& s = rt.sound;
    {
        std::lock_guard guard(s.lock);
        if (s.playing.load()) return;
        s.ticks_left = 0;  // so the first tick takes the first entry
        s.playing = true;
    }
    // The tone device may take a moment to be ready: what was printed shows first.
    show_output(rt);
    // Outside the lock: a clock thread may be joined here, and its step takes the lock.
    rt.platform.tone.music_clock_start();
}

bool tune_playing(const Runtime& rt) {
    return rt.sound.playing.load();
}

void tune_player_step(Runtime& rt) {
    SoundState& s = rt.sound;
    ToneDevice& tone = rt.platform.tone;
    std::lock_guard guard(s.lock);
    if (!s.playing.load()) return;  // a tick still on its way after stop_tune
    uint32_t left = s.ticks_left.load();
    if (left > 0) s.ticks_left = --left;
    if (left == 0 && !start_next_entry(s, tone)) {
        if (s.sounding) tone.tone_stop();
        s.sounding = false;
        // Under the lock, so a play_tune that follows sees the clock stopped before it
        // starts it again.
        tone.music_clock_stop();
        s.playing = false;
        return;
    }
    note_foreground_point(s);
}

void stop_tune(Runtime& rt) {
    SoundState& s = rt.sound;
    bool was_playing = false;
    {
        std::lock_guard guard(s.lock);
        s.queue.clear();
        s.notes_waiting = 0;
        s.ticks_left = 0;
        if (s.sounding) rt.platform.tone.tone_stop();
        s.sounding = false;
        was_playing = s.playing.exchange(false);
    }
    // Outside the lock: stopping a clock thread joins it, and its step takes the lock.
    if (was_playing) rt.platform.tone.music_clock_stop();
}

}  // namespace kax
